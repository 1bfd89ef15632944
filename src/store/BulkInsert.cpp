#include "store/BulkInsert.h"

#include "common/Error.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/WebSums.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace zarvum {

namespace {

// Rows are sent to the server in pieces of about this size.
constexpr size_t kCopyChunk = size_t(1) << 20;

// The sums of an import are sent when they hold this many bytes, so that a
// long log does not hold them all.
size_t g_sumsBytes = size_t(16) << 20;

// COPY's text format: a backslash and the line and field separators are
// escaped; everything else passes as it is. The letter that follows the
// backslash, or 0 for a byte that passes.
constexpr std::array<char, 256> copyEscapes()
{
    std::array<char, 256> letters{};
    letters[size_t('\\')] = '\\';
    letters[size_t('\t')] = 't';
    letters[size_t('\n')] = 'n';
    letters[size_t('\r')] = 'r';
    return letters;
}
constexpr std::array<char, 256> kCopyEscape = copyEscapes();

} // namespace

void BulkInsert::setSumsSendBytes(size_t bytes)
{
    g_sumsBytes = bytes;
}

BulkInsert::BulkInsert(Database& db, const QString& sql)
    : m_db(db)
    , m_fileName(db.displayName())
{
    if (db.isServer()) {
        static const QRegularExpression
            insert(QStringLiteral(
                       "^\\s*INSERT\\s+INTO\\s+(\\w+)\\s*\\(([\\w\\s,]+)\\)\\s*VALUES\\s*\\(([?\\s,]+)\\)\\s*$"),
                   QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = insert.match(sql);
        const qsizetype columns = m.hasMatch() ? m.captured(2).count(QLatin1Char(',')) + 1 : 0;
        if (!m.hasMatch() || m.captured(3).count(QLatin1Char('?')) != columns)
            throw engineError(m_fileName, EngineFailure::BadStatement, sql);
        db.ensureOpen();
        m_conn = db.serverHandle();
        m_copyStatement = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(m.captured(1), m.captured(2)).toUtf8();
        m_fields.assign(size_t(columns), std::string("\\N"));
        m_buffer.reserve(kCopyChunk + 4096);
        if (qEnvironmentVariableIsEmpty("ZARVUM_NO_SUMS_HACK"))
            keepWebSums(m.captured(1), m.captured(2));
        return;
    }
    m_handle = db.nativeHandle();
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v3(m_handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_statement,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        fail(EngineFailure::BadStatement);
    }
}

void BulkInsert::keepWebSums(const QString& table, const QString& columnList)
{
    if (table.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return;
    QStringList columns;
    for (const QString& column : columnList.split(QLatin1Char(',')))
        columns << column.trimmed().toLower();
    const auto at = [&columns](const char* name) { return columns.indexOf(QLatin1String(name)); };
    const std::array<qsizetype, 6> found{at("datka"), at("udatka"), at("ipklient"),
                                         at("users"), at("syte"),   at("sizes")};
    for (const qsizetype index : found) {
        if (index < 0)
            return;
    }
    if (!prepareWebSums(m_db))
        return;
    m_sums = WebSumsKeeper::forColumns(
        {size_t(found[0]), size_t(found[1]), size_t(found[2]), size_t(found[3]), size_t(found[4])});
    m_sizeField = size_t(found[5]);
}

BulkInsert::~BulkInsert()
{
    sqlite3_finalize(m_statement);
    if (m_copying) {
        // Rows still buffered belong to the transaction: send them, and let
        // the commit report a refusal, so that nothing is lost silently.
        try {
            endCopy();
        } catch (const Error& e) {
            m_db.m_deferredError = e.message();
        }
    }
}

void BulkInsert::fail(EngineFailure failure) const
{
    if (m_conn)
        m_db.fail(failure, QString::fromUtf8(PQerrorMessage(m_conn)));
    throw engineError(m_fileName, failure, QString::fromUtf8(sqlite3_errmsg(m_handle)));
}

void BulkInsert::setField(int index, QByteArrayView utf8)
{
    if (index < 1 || size_t(index) > m_fields.size())
        throw databaseError(m_fileName, EngineFailure::ValueRefused);
    if (size_t(index - 1) == m_sizeField)
        m_sizeBound = SizeBound::Text;
    // Runs of bytes that pass are copied whole: a log line seldom holds a
    // byte to escape, and this is done for every value of every row.
    std::string& field = m_fields[size_t(index - 1)];
    field.clear();
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    while (p < end) {
        const char* run = p;
        while (p < end && kCopyEscape[static_cast<unsigned char>(*p)] == 0)
            ++p;
        field.append(run, size_t(p - run));
        if (p == end)
            break;
        field.push_back('\\');
        field.push_back(kCopyEscape[static_cast<unsigned char>(*p)]);
        ++p;
    }
}

void BulkInsert::bindText(int index, QByteArrayView utf8)
{
    if (m_conn) {
        setField(index, utf8);
        return;
    }
    // A null pointer would bind NULL; an empty text must stay an empty text.
    const char* data = utf8.data() ? utf8.data() : "";
    if (sqlite3_bind_text64(m_statement, index, data, sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8) !=
        SQLITE_OK)
        fail(EngineFailure::ValueRefused);
}

void BulkInsert::bindTextCopy(int index, QByteArrayView utf8)
{
    if (m_conn) {
        setField(index, utf8);
        return;
    }
    const char* data = utf8.data() ? utf8.data() : "";
    if (sqlite3_bind_text64(m_statement, index, data, sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK)
        fail(EngineFailure::ValueRefused);
}

void BulkInsert::bindInt64(int index, qint64 value)
{
    if (m_conn) {
        if (index < 1 || size_t(index) > m_fields.size())
            throw databaseError(m_fileName, EngineFailure::ValueRefused);
        char digits[24];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
        m_fields[size_t(index - 1)].assign(digits, r.ptr);
        if (size_t(index - 1) == m_sizeField) {
            m_size = value;
            m_sizeBound = SizeBound::Number;
        }
        return;
    }
    if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK)
        fail(EngineFailure::ValueRefused);
}

void BulkInsert::beginCopy(const char* statement)
{
    PGresult* result = PQexec(m_conn, statement);
    const bool ok = PQresultStatus(result) == PGRES_COPY_IN;
    const QString message = QString::fromUtf8(PQresultErrorMessage(result));
    PQclear(result);
    if (!ok)
        m_db.fail(EngineFailure::RowsRefused, message.isEmpty() ? QString::fromUtf8(PQerrorMessage(m_conn)) : message);
}

void BulkInsert::finishCopy(std::string_view rest)
{
    bool sent = true;
    QString message;
    for (size_t at = 0; sent && at < rest.size(); at += kCopyChunk)
        sent = PQputCopyData(m_conn, rest.data() + at, int(std::min(kCopyChunk, rest.size() - at))) == 1;
    if (sent)
        sent = PQputCopyEnd(m_conn, nullptr) == 1;
    else
        PQputCopyEnd(m_conn, "aborted");
    if (!sent)
        message = QString::fromUtf8(PQerrorMessage(m_conn));
    // Every result of the COPY must be read before the connection takes
    // another statement.
    while (PGresult* result = PQgetResult(m_conn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && message.isEmpty())
            message = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
        if (PQstatus(m_conn) != CONNECTION_OK)
            break;
    }
    if (!sent || !message.isEmpty())
        m_db.fail(EngineFailure::RowsRefused, message);
}

void BulkInsert::startCopy()
{
    // Only one COPY may run on a connection.
    m_db.endBulkInsert();
    beginCopy(m_copyStatement.constData());
    m_copying = true;
    m_db.m_activeCopy = this;
}

void BulkInsert::sendBuffer()
{
    if (m_buffer.empty())
        return;
    if (PQputCopyData(m_conn, m_buffer.data(), int(m_buffer.size())) != 1) {
        m_buffer.clear();
        fail(EngineFailure::RowsRefused);
    }
    m_buffer.clear();
}

void BulkInsert::endCopy()
{
    if (!m_copying)
        return;
    m_copying = false;
    m_db.m_activeCopy = nullptr;
    {
        const auto sent = qScopeGuard([this] { m_buffer.clear(); });
        finishCopy(m_buffer);
    }
    copySums();
}

void BulkInsert::copySums()
{
    for (size_t i = 0; i < m_sums.size(); ++i) {
        WebSumsKeeper& sums = m_sums[i];
        if (sums.empty())
            continue;
        const std::string text = sums.take(i + 1 < m_sums.size() ? &m_sums[i + 1] : nullptr);
        beginCopy(sums.copyStatement());
        finishCopy(text);
    }
    if (!m_sums.empty() && !m_sumsAnalysed) {
        m_sumsAnalysed = true;
        analyseNewWebSums(m_db);
    }
}

void BulkInsert::addToSums()
{
    // Only bound numbers are summed; a text in the size column would be
    // summed by the server otherwise than read here.
    if (m_sizeBound == SizeBound::Text)
        throw databaseError(m_fileName, EngineFailure::ValueRefused);
    const bool isNull = m_sizeBound == SizeBound::Null;
    const qint64 value = isNull ? 0 : m_size;
    // The other tables' sums are taken from the first's.
    WebSumsKeeper& sums = m_sums.front();
    sums.add(m_fields, value, isNull, m_sums.size() > 1 ? &m_sums[1] : nullptr);
    if (sums.heldBytes() >= g_sumsBytes)
        endCopy();
}

void BulkInsert::insert()
{
    if (m_conn) {
        if (!m_copying)
            startCopy();
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (i > 0)
                m_buffer.push_back('\t');
            m_buffer.append(m_fields[i]);
        }
        m_buffer.push_back('\n');
        if (!m_sums.empty())
            addToSums();
        if (m_buffer.size() >= kCopyChunk)
            sendBuffer();
        return;
    }
    const int rc = sqlite3_step(m_statement);
    if (rc != SQLITE_DONE) {
        // reset() returns the same error; the message must be read first.
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_handle));
        sqlite3_reset(m_statement);
        throw engineError(m_fileName, EngineFailure::RowRefused, message);
    }
    sqlite3_reset(m_statement);
}

} // namespace zarvum
