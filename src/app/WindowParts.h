#pragma once

#include <QApplication>
#include <QFont>
#include <QString>

#include <functional>

namespace zarvum {

// The window's error boundary as the panels see it: runs work, shows an
// Error (or any other exception) through the dialogs and gives false.
using Guard = std::function<bool(const std::function<void()>&)>;

template <class T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

inline QFont boldFont(QFont font)
{
    font.setBold(true);
    return font;
}

// Explicitly not bold, so that a control inside a bold frame stays plain.
inline QFont plainFont(QFont font)
{
    font.setBold(false);
    return font;
}

// The wait cursor while a handler keeps the window from the event loop (a
// large page is queried and laid out in one go); the arrow with an hourglass
// while the window still answers (an import).
class BusyCursor {
public:
    explicit BusyCursor(Qt::CursorShape shape = Qt::WaitCursor) { QApplication::setOverrideCursor(shape); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace zarvum
