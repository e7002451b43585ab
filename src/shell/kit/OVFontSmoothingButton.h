#pragma once

#include "shell/kit/RZResizableImage.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QRectF>

#include <memory>

// An image-backed push button. It paints its background from cap-inset images chosen by state,
// draws its icon over it, and leaves the title to a child label lying over the title area, so the
// title is rendered as ordinary label text (with the desktop's font smoothing) rather than by the
// style. It can show its background only while the pointer is over it.
//
// Subclasses choose their images, colours and title placement through the hooks
// setUpAppearance(), correctedTitleRectFromRect(), correctedImageRectFromRect() and
// backgroundStyle(). A virtual call from a base constructor never reaches a subclass, so a
// subclass builds the base with SetUpLater and calls setUp() at the end of its own constructor;
// the three set-up steps then run with its hooks.
class OVFontSmoothingButton : public QPushButton
{
    Q_OBJECT

public:
    // How the title field's text stands out from what lies beneath it: dark backgrounds get a
    // dark shadow below the text, light ones a white one.
    enum class BackgroundStyle { Light = 0, Dark = 1 };

    explicit OVFontSmoothingButton(QWidget *parent = nullptr);

    std::shared_ptr<RZResizableImage> normalImage() const { return m_normalImage; }
    void setNormalImage(std::shared_ptr<RZResizableImage> image) { m_normalImage = std::move(image); }
    std::shared_ptr<RZResizableImage> pressedImage() const { return m_pressedImage; }
    void setPressedImage(std::shared_ptr<RZResizableImage> image) { m_pressedImage = std::move(image); }
    std::shared_ptr<RZResizableImage> disabledImage() const { return m_disabledImage; }
    void setDisabledImage(std::shared_ptr<RZResizableImage> image) { m_disabledImage = std::move(image); }

    // An invalid colour is "unset".
    QColor normalTitleColor() const { return m_normalTitleColor; }
    void setNormalTitleColor(const QColor &color) { m_normalTitleColor = color; }
    QColor pressedTitleColor() const { return m_pressedTitleColor; }
    void setPressedTitleColor(const QColor &color) { m_pressedTitleColor = color; }
    QColor disabledTitleColor() const { return m_disabledTitleColor; }
    void setDisabledTitleColor(const QColor &color) { m_disabledTitleColor = color; }

    QLabel *titleTextField() const { return m_titleTextField; }
    // The colour the last drawing gave the title field (invalid before the first drawing).
    QColor titleFieldColor() const { return m_titleFieldColor; }
    BackgroundStyle titleFieldBackgroundStyle() const { return m_titleFieldBackgroundStyle; }

    QString title() const { return text(); }
    // A null title shows as the empty string.
    void setTitle(const QString &title);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    bool showsBorderOnlyWhileMouseInside() const { return m_showsBorderOnlyWhileMouseInside; }
    void setShowsBorderOnlyWhileMouseInside(bool onlyWhileInside);
    bool hasTrackingArea() const { return m_hasTrackingArea; }
    bool isMouseInside() const { return m_mouseInside; }
    void setMouseInside(bool inside) { m_mouseInside = inside; }

    // Whether a focused button draws a ring around what it painted.
    bool showsFocusRing() const { return m_showsFocusRing; }
    void setShowsFocusRing(bool shows) { m_showsFocusRing = shows; }

    // The style's geometry for the title and the icon inside `bounds`, before the hooks move them.
    QRectF titleRectForBounds(const QRectF &bounds) const;
    QRectF imageRectForBounds(const QRectF &bounds) const;

    // Hooks.
    virtual BackgroundStyle backgroundStyle() const { return BackgroundStyle::Dark; }
    virtual QRectF correctedTitleRectFromRect(const QRectF &rect) const { return rect; }
    virtual QRectF correctedImageRectFromRect(const QRectF &rect) const { return rect; }

protected:
    struct SetUpLater
    {
    };
    OVFontSmoothingButton(QWidget *parent, SetUpLater);

    // Makes the title field, runs setUpAppearance() and places the title. Once per button.
    void setUp();
    // Hook: the base sets the title colours (white, and white at 70 % while pressed) and no images.
    virtual void setUpAppearance();

    void setUpTitleTextField();
    void updateTitleTextFiledFrame();
    void updateTrackingAreas();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void paintButton(QPainter *painter, const QRectF &bounds);
    void applyTitleColor(const QColor &color);

    std::shared_ptr<RZResizableImage> m_normalImage;
    std::shared_ptr<RZResizableImage> m_pressedImage;
    std::shared_ptr<RZResizableImage> m_disabledImage;
    QColor m_normalTitleColor;
    QColor m_pressedTitleColor;
    QColor m_disabledTitleColor;
    QColor m_titleFieldColor;
    QLabel *m_titleTextField = nullptr;
    BackgroundStyle m_titleFieldBackgroundStyle = BackgroundStyle::Dark;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    bool m_showsBorderOnlyWhileMouseInside = false;
    bool m_hasTrackingArea = false;
    bool m_mouseInside = false;
    bool m_showsFocusRing = true;
};
