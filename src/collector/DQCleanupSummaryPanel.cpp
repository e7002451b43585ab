/*
 * Draws the summary card and fills it with the sizes, rank and level held by the achievements
 * controller. The constructor lays everything out at fixed places and ends with refresh(), which
 * is called again after a run has been recorded. refresh() works out where the total stood before
 * the last removal, shows the tree row in that state and hands over to growLevels. That method
 * goes through the levels one by one, driven by the row's treesGrown signal. Painting is separate
 * and depends just on the panel's size.
 */
#include "collector/DQCleanupSummaryPanel.h"

#include "engine/DQSizeText.h"
#include "platform/DQLocalizedStrings.h"
#include "shell/OVAchievementProgress.h"
#include "shell/OVAchievementsController.h"
#include "shell/kit/DQStandardButtonCell.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

const QColor textColor(0x3c, 0x3c, 0x3c);
const QColor captionColor(0x80, 0x80, 0x80);
const QColor savedColor(0x3c, 0x9a, 0x2c);

constexpr int margin = 16;
constexpr qreal cornerRadius = 8;
// Lies in the gap between the total, which ends at 126 + 18 = 144, and the rank, which starts at
// 172.
constexpr QRect separatorFrame{24, 158, 305, 1};

} // namespace

// The parts have fixed rectangles and no layout, so they stay in place when the panel is made
// taller for the strip or resized by the pop-up animation. refresh() has to come last, as it
// writes to the labels and the tree row made before it.
DQCleanupSummaryPanel::DQCleanupSummaryPanel(OVAchievementsController *achievements, QWidget *parent)
    : QWidget(parent), m_achievements(achievements)
{
    setObjectName(QStringLiteral("socialView"));
    // Leaves the corners outside the rounded card transparent, so the view behind shows through.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kWidth, kHeight);

    const int innerWidth = kWidth - 2 * margin;
    m_titleField = addLabel(QRect(margin, 22, innerWidth, 26), 18, QFont::DemiBold, textColor);
    m_titleField->setText(DQLocalizedStrings::localizedString(QStringLiteral("TextFieldString_CleanupComplete")));
    m_scanSavedCaption = addLabel(QRect(margin, 62, innerWidth, 16), 12, QFont::Normal, captionColor);
    m_scanSavedCaption->setText(DQLocalizedStrings::localizedString(QStringLiteral("TextFieldString_SavedThisTime")));
    m_scanSavedField = addLabel(QRect(margin, 80, innerWidth, 40), 32, QFont::Bold, savedColor);
    m_totallySavedField = addLabel(QRect(margin, 126, innerWidth, 18), 13, QFont::Normal, textColor);
    m_rankField = addLabel(QRect(margin, 172, innerWidth, 22), 15, QFont::DemiBold, textColor);
    m_levelField = addLabel(QRect(margin, 196, innerWidth, 16), 11, QFont::Normal, captionColor);

    m_progress = new OVAchievementProgress(QRect(margin, 220, innerWidth, 36), this);

    m_shareButton =
        addButton(QRect(48, 280, 120, 27), QStringLiteral("ButtonTitle_Share"), QStringLiteral("summaryShareButton"));
    connect(m_shareButton, &QAbstractButton::clicked, this, &DQCleanupSummaryPanel::shareClicked);
    m_doneButton =
        addButton(QRect(185, 280, 120, 27), QStringLiteral("ButtonTitle_Done"), QStringLiteral("summaryDoneButton"));
    connect(m_doneButton, &QAbstractButton::clicked, this, &DQCleanupSummaryPanel::doneClicked);

    refresh();
}

DQCleanupSummaryPanel::~DQCleanupSummaryPanel() = default;

QLabel *DQCleanupSummaryPanel::addLabel(const QRect &frame, int pixelSize, QFont::Weight weight, const QColor &color)
{
    auto *label = new QLabel(this);
    label->setGeometry(frame);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    // QLabel draws its text with the WindowText role, so changing that one colour is enough.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QAbstractButton *DQCleanupSummaryPanel::addButton(const QRect &frame, const QString &titleKey,
                                                  const QString &identifier)
{
    auto *button = new QPushButton(DQLocalizedStrings::localizedString(titleKey, QStringLiteral("Buttons")), this);
    button->setObjectName(identifier);
    button->setGeometry(frame);
    auto *cell = new DQStandardButtonCell(button);
    cell->setImageName(QStringLiteral("StandardButtonSprite"));
    return button;
}

void DQCleanupSummaryPanel::refresh()
{
    // Without a controller the captions stay and the values are left as they are.
    if (!m_achievements)
        return;
    OVAchievementsController &achievements = *m_achievements;
    const quint64 total = achievements.userTotalSize();
    const quint64 last = achievements.lastTimeSize();
    // Where the total stood before this removal, so the trees can grow from there.
    const quint64 before = total >= last ? total - last : 0;
    // Computed from the earlier total and not read from the controller, whose stored level is
    // about to be updated.
    const qint64 levelBefore = OVAchievementsController::levelForTotal(before);

    // Both updates have to precede the reads of userLevel() and userRank(), or the panel would
    // show the standing before this removal.
    achievements.updateLevel();
    achievements.updateRank();
    const qint64 level = achievements.userLevel();

    m_scanSavedField->setText(DQSizeText::stringWithSize(last));
    m_totallySavedField->setText(DQLocalizedStrings::format(QStringLiteral("TextFieldString_TotallySaved"),
                                                            QStringLiteral("Localizable"),
                                                            DQSizeText::stringWithSize(total)));
    // userRank() gives a key for the string table, so it is looked up before it goes into the
    // sentence.
    m_rankField->setText(DQLocalizedStrings::format(QStringLiteral("TextFieldString_UserRank"),
                                                    QStringLiteral("Localizable"),
                                                    DQLocalizedStrings::localizedString(achievements.userRank())));
    m_levelField->setText(DQLocalizedStrings::format(QStringLiteral("TextFieldString_UserLevel"),
                                                     QStringLiteral("Localizable"), level,
                                                     OVAchievementsController::kMaximumLevel));

    // The trees the earlier total had grown stand at once; the rest grow.
    disconnect(m_levelChain);
    // After a rise the starting point is measured within the old level, because the row first has
    // to finish that one. Without a rise it is measured within the present level.
    const double progressBefore = level > levelBefore ? OVAchievementsController::progressInLevel(before, levelBefore)
                                                      : OVAchievementsController::progressInLevel(before, level);
    // Comes before growLevels, which reads the row's progress to find the tree to go on from.
    m_progress->showProgress(progressBefore);
    growLevels(levelBefore, level, OVAchievementsController::progressInLevel(total, level));
}

// Grows the row from one level to another, one step per treesGrown signal. From 2 to 4 it fills
// level 2, empties the row, fills level 3, empties it again and then grows to the given progress
// in level 4.
void DQCleanupSummaryPanel::growLevels(qint64 fromLevel, qint64 level, double progress)
{
    // Drops the previous step's connection, including the one whose slot is making this call. If
    // it stayed, the next treesGrown would also run the old step with its old level, and the last
    // growth would start another round.
    disconnect(m_levelChain);
    // Ends the chain, and also covers a level that did not rise or even fell.
    if (fromLevel >= level) {
        m_progress->growTreesOnUserLevelWithProgress(progress);
        return;
    }
    // This level is full: its remaining trees grow, the row empties, and the next level starts.
    m_levelChain = connect(m_progress, &OVAchievementProgress::treesGrown, this, [this, fromLevel, level, progress] {
        // Emptied first, so that the next step counts its grown trees from a bare row.
        m_progress->setUserProgress(0);
        growLevels(fromLevel + 1, level, progress);
    });
    m_progress->growTreesToTheEndOfLevelStartingFrom(OVAchievementProgress::grownTrees(m_progress->userProgress()));
}

void DQCleanupSummaryPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel, so the one-pixel outline falls on whole pixels and is not cut off
    // at the panel's edge.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.fillPath(path, QColor(0xfb, 0xfb, 0xfa));
    painter.setPen(QColor(0, 0, 0, 46));
    painter.drawPath(path);
    painter.fillRect(separatorFrame, QColor(0, 0, 0, 24));

    // The tray of the information strip, when the panel is tall enough to hold it.
    if (height() > kHeight) {
        painter.save();
        // Clips the square tray to the card's rounded lower corners; restore() lifts the clip
        // again.
        painter.setClipPath(path);
        painter.fillRect(QRectF(0, kHeight, width(), height() - kHeight), QColor(0xee, 0xee, 0xec));
        painter.fillRect(QRectF(0, kHeight, width(), 1), QColor(0, 0, 0, 30));
        painter.restore();
        painter.setPen(QColor(0, 0, 0, 46));
        // The outline is drawn a second time because the tray's fill has covered its lower part.
        painter.drawPath(path);
    }
}
