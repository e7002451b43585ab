#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// The question a quit or a close asks while a scan runs: "Continue Scan" (the default, also for
// Escape) or "Quit Dupliqa". Our own texts, shown as they are, never read as markup or a format.
class DQQuitQuestion
{
public:
    DQQuitQuestion() = delete;

    // The question as a message box on `parent`, named `objectName`; the caller shows it.
    static QMessageBox *create(QWidget *parent, const QString &objectName);
    // Whether the box was answered with Quit.
    static bool quitChosen(const QMessageBox *box);
};
