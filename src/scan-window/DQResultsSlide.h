#pragma once

#include <QObject>
#include <QPointer>

class QParallelAnimationGroup;
class QWidget;

// The slide between the scan view and the results in the window's content container: the incoming
// view enters from one side while the outgoing one leaves by the other, both in 0.42 s, ease in and
// out. The results come in from the right and push the scan view out to the left; going back
// reverses it. Once a slide has finished, only the incoming view is left showing (the outgoing one is
// hidden, still in the container); an interrupted slide leaves both until the next one finishes.
// The view at rest follows the container's size. Main thread only.
class DQResultsSlide : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSlideMs = 420;

    explicit DQResultsSlide(QWidget *container, QObject *parent = nullptr);

    // Starts the slide; `toResults` tells the direction (the incoming view is the results).
    void slide(QWidget *incoming, QWidget *outgoing, bool toResults);
    bool isSliding() const;
    // Ends a slide under way where it stands (its views are about to go).
    void stop();
    // The direction of the last slide asked for (true: the results came in).
    bool resultsMovedIn() const { return m_resultsMovedIn; }
    // The view that came in with the last slide.
    QWidget *incomingView() const { return m_incoming; }

Q_SIGNALS:
    // A slide reached its end (not when another one took its place first).
    void finished(bool toResults, QWidget *outgoing);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_container;
    QPointer<QWidget> m_incoming;
    QPointer<QParallelAnimationGroup> m_animation;
    bool m_resultsMovedIn = false;
};
