#pragma once

#include <QString>
#include <exception>

namespace zarvum {

// The one error type of the library. It carries a message that is ready to be
// shown to the user (in Russian where it comes from us, the engine's own text
// where it comes from the database). Library calls that fail throw it; the
// window catches it at the edge of each handler and shows the message, so a
// handler stops at the point of failure as the user expects.
class Error : public std::exception {
public:
    explicit Error(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace zarvum
