#pragma once

// A main window with the controls its controller would hand it, and a stand-in for the
// controller and the application delegate, for the main-window tests.

#include "platform/DQUserDefaults.h"
#include "scan-window/DQFullSizeWindow.h"
#include "scan-window/DQMainWindowOwner.h"
#include "scan-window/DQSearchField.h"
#include "scan-window/DQTallTitleBarWindow.h"
#include "scan-window/DQViewAlpha.h"
#include "scan-window/TLTitlebarView.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <vector>

namespace dqtest {

class FakeMainWindowOwner : public DQMainWindowOwner
{
public:
    DQWindowState windowState() const override { return state; }
    bool collectorNotEmpty() const override { return collectorHasFiles; }
    void moveViewsBackToScan() override { ++moveBackCalls; }
    void prepareWindowForMiniaturize() override { ++miniaturizePreparations; }
    DQTerminationStatus terminationStatus() const override { return status; }
    void setTerminationStatus(DQTerminationStatus value) override
    {
        status = value;
        statusWrites.push_back(value);
    }
    bool shouldShowCyberMonPromos() override { return false; }

    DQWindowState state = DQWindowStateDropZone;
    bool collectorHasFiles = false;
    DQTerminationStatus status = DQTerminationStatusNone;
    int moveBackCalls = 0;
    int miniaturizePreparations = 0;
    std::vector<DQTerminationStatus> statusWrites;
};

enum class WindowKind { FullSize, Tall };

inline const char *kindName(WindowKind kind)
{
    return kind == WindowKind::FullSize ? "FullSize" : "Tall";
}

inline void forgetStoredWindowGeometry()
{
    DQUserDefaults::standard().removeObject(QStringLiteral("MainWindowCenterPosition"));
    DQUserDefaults::standard().removeObject(QStringLiteral("ResultsWindowBounds"));
}

// The scan window as its controller sets it up: content with a background, the title artwork and
// the results controls (the collector and auto-collect buttons placed in the title bar).
struct MainWindowRig
{
    explicit MainWindowRig(WindowKind kind, QSize size = QSize(520, 400))
    {
        window.reset(kind == WindowKind::FullSize ? static_cast<DQMainWindow *>(new DQFullSizeWindow(size))
                                                  : new DQTallTitleBarWindow(size));
        window->setWindowOwner(&owner);

        content = new QWidget;
        content->setObjectName(QStringLiteral("content"));
        content->setAutoFillBackground(true);
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, QColor(0xec, 0xec, 0xec));
        content->setPalette(palette);
        window->setContentView(content);
        window->setBgView(content);

        titleImage = new QLabel(QStringLiteral("Dupliqa"));
        titleImage->setAlignment(Qt::AlignCenter);
        titleImage->setStyleSheet(QStringLiteral("color: #4a5561; font-weight: 600;"));
        titleImage->resize(120, 40);
        window->setWindowTitleImage(titleImage);

        back = new QPushButton(QStringLiteral("Back"));
        back->resize(60, 28);
        window->setBackButton(back);
        search = new DQSearchField;
        search->resize(180, 22);
        window->setSearchView(search);
        topControls = new QLabel(QStringLiteral("Documents"));
        topControls->setAlignment(Qt::AlignCenter);
        topControls->resize(140, 30);
        window->setTopControls(topControls);

        // The controls the controller places itself wait out of sight, in a row under the title bar.
        collector = new QPushButton(QStringLiteral("Collector"), content);
        collector->setGeometry(150, 64, 110, 26);
        window->setCollectorView(collector);
        autoCollect = new QPushButton(QStringLiteral("Auto"), content);
        autoCollect->setCheckable(true);
        autoCollect->setGeometry(270, 64, 50, 26);
        window->setAutoCollectButton(autoCollect);
        erase = new QPushButton(QStringLiteral("Erase"), content);
        erase->setGeometry(330, 64, 50, 26);
        window->setEraseButton(erase);
        putBack = new QPushButton(QStringLiteral("Put Back"), content);
        putBack->setGeometry(390, 64, 70, 26);
        window->setPutBackButton(putBack);
        for (QWidget *view : std::initializer_list<QWidget *>{collector, autoCollect, erase, putBack})
            DQViewAlpha::setAlphaValue(view, 0);
    }

    ~MainWindowRig()
    {
        // Any sheet still up goes with the window; the owner must outlive both.
        window.reset();
    }

    void show()
    {
        window->makeKeyAndOrderFront();
        spinUntil([this] { return window->isVisible(); });
    }

    // The results arrive as the controller brings them in, up to the end of the fade-in.
    void showResults()
    {
        owner.state = DQWindowStateResultsShown;
        window->prepareWindowForResults(true);
        spinUntil([this] { return window->titleBarView()->resultsActive() && !isFading(); });
    }

    bool isFading() const
    {
        for (QWidget *view : std::initializer_list<QWidget *>{back, search, topControls, collector, titleImage}) {
            if (DQViewAlpha::isAnimating(view))
                return true;
        }
        return false;
    }

    QDialog *sheet() const { return window->attachedSheet(); }

    FakeMainWindowOwner owner;
    std::unique_ptr<DQMainWindow> window;
    QWidget *content = nullptr;
    QLabel *titleImage = nullptr;
    QPushButton *back = nullptr;
    DQSearchField *search = nullptr;
    QLabel *topControls = nullptr;
    QPushButton *collector = nullptr;
    QPushButton *autoCollect = nullptr;
    QPushButton *erase = nullptr;
    QPushButton *putBack = nullptr;
};

} // namespace dqtest
