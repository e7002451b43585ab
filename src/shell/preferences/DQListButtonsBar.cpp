/*
 * Builds a fixed row of three buttons and hands them out through accessors; it connects nothing
 * itself, so whoever owns the bar gives the buttons their actions.
 */
#include "shell/preferences/DQListButtonsBar.h"

#include "platform/DQLocalizedStrings.h"
#include "platform/ui/DQNamedImages.h"
#include "shell/preferences/DQRefreshButtonCell.h"

#include <QHBoxLayout>
#include <QToolButton>

DQListButtonsBar::DQListButtonsBar(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Each call appends to the layout, so the order of the calls is the order on screen.
    const auto squareButton = [this, layout](const QString &name, const QString &title) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(title);
        button->setFixedSize(26, 22);
        layout->addWidget(button);
        return button;
    };
    m_add = squareButton(QStringLiteral("addButton"), QStringLiteral("+"));
    m_remove = squareButton(QStringLiteral("removeButton"), QStringLiteral("\u2212"));
    // The stretch takes all spare width, which keeps the restore button at the right edge however
    // wide the bar gets.
    layout->addStretch(1);

    auto *restore = new DQRefreshButtonCell(this);
    restore->setObjectName(QStringLiteral("restoreButton"));
    restore->setIcon(DQNamedImages::icon(QStringLiteral("PreferencesRefresh")));
    // A 20 pixel icon in a 22 pixel button leaves one pixel on each side.
    restore->setIconSize(QSize(20, 20));
    restore->setFixedSize(22, 22);
    restore->setToolTip(DQLocalizedStrings::localizedString(QStringLiteral("ButtonToolTip_RestoreDefaults"),
                                                            QStringLiteral("Buttons")));
    layout->addWidget(restore);
    m_restore = restore;
}
