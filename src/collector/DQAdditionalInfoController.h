#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class DQUserDefaults;
class QAbstractButton;
class QLabel;
class QWidget;

// The information strip at the foot of the clean-up summary: mode 0 advertises the maker's other
// product, mode 1 says that the photos went into the photo library's trash.
//
// The strip is laid out as designed, with origins measured from its lower-left corner (y up); the
// mode moves the icon and the text from the places the layout gave them. Its lowest 8 points sit
// below the summary panel's edge once the strip has dropped into place, so nothing is put there.
// Main thread.
class DQAdditionalInfoController : public QObject
{
    Q_OBJECT

public:
    enum Mode { AdvertisementMode = 0, PhotoTrashNoteMode = 1 };

    static constexpr QSize kViewSize{353, 92};
    static constexpr QSize kIconSize{48, 48};
    static constexpr QSize kTextSize{250, 56};
    static constexpr int kAdvertisementPixelSize = 13;
    static constexpr int kNotePixelSize = 11;
    // Languages whose photo note needs four lines, so its text starts higher.
    static const QStringList FourLineLanguages; // "fr", "it", "de", "es", "ru", "pt-BR"

    // What the strip reads; empty members take the program's own.
    struct Environment
    {
        // Default: the standard user defaults.
        DQUserDefaults *defaults = nullptr;
        // The user's first language code ("de", "pt-BR"). Default: the settings store's.
        std::function<QString()> preferredLanguage;
        // The advert in the user's language; no value when there is none. Default: the settings store's.
        std::function<std::optional<QString>()> advertisementText;
    };

    explicit DQAdditionalInfoController(QObject *parent = nullptr);
    explicit DQAdditionalInfoController(Environment environment, QObject *parent = nullptr);
    ~DQAdditionalInfoController() override;

    // The strip itself, kViewSize; made on first use, owned by the controller until it is put in
    // a parent.
    QWidget *view();

    void prepareInfoViewForMode(int mode);
    // Turns the advertisement off for good ("DontShowAdvertAgain").
    void dontShowInfoAgain();
    // The icon's x and the text's origin (y up) in a mode; any other mode gives 0 and (0, 0).
    int iconOriginForMode(int mode) const;
    QPoint textOriginForMode(int mode) const;
    bool currentLineModeIs4Lines() const;

    // The places the layout gave the icon and the text (y up), taken when the strip is made.
    QPoint iconOrigin() const { return m_iconOrigin; }
    QPoint textOrigin() const { return m_textOrigin; }

    // The strip's parts, for the collector's wiring and tests; null before view().
    QLabel *infoTextField() const { return m_infoTextField; }
    QLabel *iconView() const { return m_iconView; }
    QAbstractButton *linkButton() const { return m_linkButton; }
    QAbstractButton *closeButton() const { return m_closeButton; }

Q_SIGNALS:
    // The strip's link and close buttons.
    void adButtonPressed();
    void dontShowAdAgainPressed();

private:
    void awakeFromNib();
    // A child's place from an origin measured upwards from the strip's bottom.
    static QPoint placeFromBottom(const QPoint &origin, int height);
    static QPoint originFromBottom(const QWidget *child);
    void setIcon(const QString &imageName);

    Environment m_environment;
    QPointer<QWidget> m_view;
    QPointer<QLabel> m_infoTextField;
    QPointer<QLabel> m_iconView;
    QPointer<QAbstractButton> m_linkButton;
    QPointer<QAbstractButton> m_closeButton;
    QPoint m_iconOrigin;
    QPoint m_textOrigin;
};
