#pragma once

#include <QCursor>
#include <QPushButton>

// The maker's logo in the About window: a button that is only its picture, with the pointing hand
// over it.
class DQAboutLogoButton : public QPushButton
{
    Q_OBJECT

public:
    explicit DQAboutLogoButton(QWidget *parent = nullptr);

    QCursor aCursor() const { return m_cursor; }

private:
    QCursor m_cursor{Qt::PointingHandCursor};
};
