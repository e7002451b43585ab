#pragma once

#include <QFont>
#include <QtGlobal>

class QPainter;
class QRectF;

// The count badge at the right end of a group row: the group's file count in a grey capsule, with
// the count of files marked for removal in a red segment joined to its left, or one red capsule
// when every file is marked. The group's title beside it gives up 6 points of width for every digit
// the badge shows beyond the first.
//
// The groups table paints its rows through one delegate, so the badge is a painter with the counts
// of the row being painted rather than a widget per row. The width the title may take follows from
// the digits of the counts alone: a row painted after another never inherits that row's width.
// GUI thread only.
class DQCellBadgeView
{
public:
    static constexpr qreal kDigitWidth = 6;

    qint64 totalCount() const { return m_totalCount; }
    // Returns whether the value changed (the row needs painting again).
    bool setTotalCount(qint64 count);
    qint64 deletedCount() const { return m_deletedCount; }
    bool setDeletedCount(qint64 count);

    // Decimal digits of a number: 0 for 0, plus one for the sign of a negative number.
    static int countDigits(qint64 value);
    // The digits the counts take: both counts, or the marked count alone when it fills one capsule.
    static int digits(qint64 totalCount, qint64 deletedCount);
    int digits() const { return digits(m_totalCount, m_deletedCount); }

    // The digit count the title's width currently allows for; starts at 1.
    int currentDigits() const { return m_currentDigits; }
    // The title's width after the counts changed: 6 points less for each digit more than
    // currentDigits(), 6 points more for each digit fewer. Takes the new digit count as current.
    qreal updateViewWidths(qreal titleWidth);
    // The width a title laid out for one digit keeps beside a badge of these counts.
    static qreal titleWidth(qreal widthForOneDigit, qint64 totalCount, qint64 deletedCount);

    // The width the badge's shapes take at the right end of a badge area `height` high.
    qreal badgeWidth(qreal height) const;
    // Draws the badge at the right end of `bounds`.
    void draw(QPainter *painter, const QRectF &bounds) const;
    // The font of the counts for a badge of that height: the system font at 0.6 of it.
    static QFont textFont(qreal height);

private:
    qint64 m_totalCount = 0;
    qint64 m_deletedCount = 0;
    int m_currentDigits = 1;
};
