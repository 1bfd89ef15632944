#pragma once

#include <QString>
#include <QStringList>

namespace zarvum {

// The pages shown in the report view, in the order they were opened, and the
// position of the one shown now. Positions count from 1; 0 means no page.
// Entries are complete page texts, kept exactly as they were shown.
class PageHistory {
public:
    // Moves the position by step. A step of +1 (every new page) enters the
    // page at the new position: appended when the position is past the end,
    // otherwise replacing the entry there; the entries after it stay, so
    // "forward" still leads to them. Other steps only move the position,
    // which stays within 0..count().
    void step(int step, const QString& page);
    // Moves one entry back or forward; false (and nothing changes) when
    // there is no such entry.
    bool back();
    bool forward();
    // Drops every entry; the position becomes 0.
    void clear();

    int position() const { return m_position; }
    int count() const { return int(m_pages.size()); }
    // The entry at a 1-based position; the empty text outside 1..count().
    QString page(int position) const;
    QString current() const { return page(m_position); }
    bool canGoBack() const { return m_position >= 2; }
    bool canGoForward() const { return m_position < count(); }

private:
    QStringList m_pages;
    int m_position = 0;
};

} // namespace zarvum
