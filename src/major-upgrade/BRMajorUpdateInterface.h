#pragma once

#include <QObject>
#include <QPointer>

class BRCheckBoxCell;
class BRDownloadTrialButton;
class BRMajorUpdateContentView;
class BRMajorUpdateWindow;
class BRUpgradeButton;
class BRURLTrackingButton;
class BRWebContentIgnoreView;
class DQUpgradeImageView;
class DQWebView;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// The offer's windows and views, built hidden: the offer window with its native content and its
// web content, and the progress panel of the download. The controller wires the controls; this
// class only lays them out. Buttons that dismiss the offer carry the tag 200 (property "tag");
// the button to focus first has the alternate title "first_responder" (property "alternateTitle").
class BRMajorUpdateInterface : public QObject
{
    Q_OBJECT

public:
    static constexpr int CancelTag = 200;
    static const char *const TagProperty;            // "tag"
    static const char *const AlternateTitleProperty; // "alternateTitle"
    static const QString FirstResponderTitle;        // "first_responder"

    explicit BRMajorUpdateInterface(QObject *parent = nullptr);
    ~BRMajorUpdateInterface() override;

    BRMajorUpdateWindow *window() const { return m_window; }
    BRMajorUpdateContentView *contentView() const { return m_contentView; }

    QWidget *trialWelcomeView() const { return m_trialWelcomeView; }
    DQUpgradeImageView *pictureView() const { return m_pictureView; }
    BRUpgradeButton *downloadButton() const { return m_downloadButton; }
    BRDownloadTrialButton *notNowButton() const { return m_notNowButton; }
    BRURLTrackingButton *storeButton() const { return m_storeButton; }
    QCheckBox *doNotShowCheckBox() const { return m_doNotShowCheckBox; }

    QWidget *webWelcomeView() const { return m_webWelcomeView; }
    DQWebView *webWelcomeContentView() const { return m_webWelcomeContentView; }
    BRWebContentIgnoreView *webIgnoreView() const { return m_webIgnoreView; }

    QWidget *downloadProgressPanel() const { return m_downloadProgressPanel; }
    QProgressBar *downloadProgressIndicator() const { return m_downloadProgressIndicator; }
    QPushButton *launchButton() const { return m_launchButton; }
    QLabel *statusTextField() const { return m_statusTextField; }

    // The first direct child of `content` that is a button titled "first_responder" in its
    // alternate title, or null.
    static QAbstractButton *firstResponderButton(const QWidget *content);

private:
    void buildTrialWelcomeView();
    void buildWebWelcomeView();
    void buildProgressPanel();

    QPointer<BRMajorUpdateWindow> m_window;
    BRMajorUpdateContentView *m_contentView;
    QPointer<QWidget> m_trialWelcomeView;
    DQUpgradeImageView *m_pictureView = nullptr;
    BRUpgradeButton *m_downloadButton = nullptr;
    BRDownloadTrialButton *m_notNowButton = nullptr;
    BRURLTrackingButton *m_storeButton = nullptr;
    QCheckBox *m_doNotShowCheckBox = nullptr;
    QPointer<QWidget> m_webWelcomeView;
    DQWebView *m_webWelcomeContentView = nullptr;
    BRWebContentIgnoreView *m_webIgnoreView = nullptr;
    QPointer<QWidget> m_downloadProgressPanel;
    QProgressBar *m_downloadProgressIndicator = nullptr;
    QPushButton *m_launchButton = nullptr;
    QLabel *m_statusTextField = nullptr;
};
