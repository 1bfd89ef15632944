#include "support/TestSupport.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace zarvum::test {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {

QAtomicInteger<int> s_serverDatabases;

bool serverConfigured()
{
    return qEnvironmentVariableIsSet("PGHOST") && qEnvironmentVariableIsSet("PGUSER") && qEnvironmentVariableIsSet("PGDATABASE");
}

} // namespace

void ServerDatabase::adminExecute(const QString& sql)
{
    const QString connection = QStringLiteral("zarvum-test-admin-%1").arg(s_serverDatabases.fetchAndAddRelaxed(1));
    {
        // Host, port, user, password and database all come from the PG*
        // variables through libpq.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setDatabaseName(qEnvironmentVariable("PGDATABASE"));
        if (!db.open())
            qFatal("cannot reach the test server: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

const char* ServerDatabase::skipReason()
{
    return "no PostgreSQL server: PGHOST, PGUSER and PGDATABASE are not set (scripts/test.sh sets them)";
}

ServerDatabase::ServerDatabase()
{
    if (!serverConfigured())
        return;
    m_name = QStringLiteral("zarvum_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(s_serverDatabases.fetchAndAddRelaxed(1));
    adminExecute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(m_name));
    const QString port = qEnvironmentVariable("PGPORT");
    m_uri = QStringLiteral("postgresql://%1@%2%3/%4")
                .arg(qEnvironmentVariable("PGUSER"), qEnvironmentVariable("PGHOST"), port.isEmpty() ? QString() : QLatin1Char(':') + port, m_name);
}

ServerDatabase::~ServerDatabase()
{
    if (!m_name.isEmpty())
        adminExecute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
}

} // namespace zarvum::test
