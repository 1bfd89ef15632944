/*
 * Keeps the view's back and forward history as a list of page texts and a 1-based position,
 * changed only by step, back, forward and clear.
 */
#include "viewer/PageHistory.h"

#include <algorithm>

namespace zarvum {

void PageHistory::step(int step, const QString& page)
{
    // Only a +1 step may reach count()+1, which means append; with 3 pages at position 1, +1 gives
    // 2 and overwrites entry 2, keeping entry 3.
    m_position = std::clamp(m_position + step, 0, step == 1 ? count() + 1 : count());
    if (step != 1)
        return;
    if (m_position > count())
        m_pages.append(page);
    else
        m_pages[m_position - 1] = page;
}

bool PageHistory::back()
{
    if (!canGoBack())
        return false;
    --m_position;
    return true;
}

bool PageHistory::forward()
{
    if (!canGoForward())
        return false;
    ++m_position;
    return true;
}

void PageHistory::clear()
{
    m_pages.clear();
    m_position = 0;
}

QString PageHistory::page(int position) const
{
    if (position < 1 || position > count())
        return QString();
    return m_pages[position - 1];
}

} // namespace zarvum
