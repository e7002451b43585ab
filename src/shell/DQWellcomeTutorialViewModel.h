#pragma once

#include <QString>
#include <QUrl>

// What a tutorial window shows: a page of the bundle and the name of the window layout around it.
// An immutable value. Two models are the same when their layouts are, so a model equals
// subscribe() exactly when its layout is "SubscribeWindow".
class DQWellcomeTutorialViewModel
{
public:
    static const QString TutorialWindowName;  // "TutorialWindow"
    static const QString SubscribeWindowName; // "SubscribeWindow"

    // The welcome tour: "welcome_tutorial.html" in "TutorialWindow".
    static DQWellcomeTutorialViewModel intro();
    // The newsletter sign-up alone: "subscription.html" in "SubscribeWindow".
    static DQWellcomeTutorialViewModel subscribe();

    // Neither a page nor a layout.
    DQWellcomeTutorialViewModel() = default;
    DQWellcomeTutorialViewModel(const QUrl &fileURL, const QString &nibName);

    QUrl fileURL() const { return m_fileURL; }
    QString nibName() const { return m_nibName; }

    size_t hash() const;
    bool operator==(const DQWellcomeTutorialViewModel &other) const { return m_nibName == other.m_nibName; }

private:
    QUrl m_fileURL;
    QString m_nibName;
};

size_t qHash(const DQWellcomeTutorialViewModel &model, size_t seed = 0);
