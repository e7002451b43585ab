#pragma once

#include "shell/preferences/DQExtensionValueTransformer.h"

#include <QStringList>
#include <QWidget>

class QLineEdit;

// The extensions of one exclusion group as tokens (".jpg", ".png") followed by room to type more.
// A comma or Return ends a token; what was typed is cleaned by DQExtensionValueTransformer, and a
// token that cleans down to nothing is not added. Backspace in the empty typing room takes the
// last token back. The field reports its tokens when an edit ends (Return, leaving the field, a
// token added or taken back).
//
// A click into the field first selects its row in the table that holds it: the field posts the
// table's "preferencesSelectionChanged" notice (see DQFilenamesDropView) and then takes the click.
class DQExtensionsTokenField : public QWidget
{
    Q_OBJECT

public:
    explicit DQExtensionsTokenField(QWidget *parent = nullptr);

    // Tokens in their shown form, with the leading point.
    QStringList tokens() const { return m_tokens; }
    // Replaces the tokens without reporting an edit; empty ones are left out.
    void setTokens(const QStringList &tokens);

    // The token the typed text makes (representedObjectForEditingString).
    QString representedObjectForEditingString(const QString &editingString) const;
    // The proposed tokens without the empty ones.
    static QStringList shouldAddObjects(const QStringList &tokens);

    QLineEdit *editor() const { return m_editor; }
    // Puts the caret into the typing room with its text selected.
    void beginEditing();
    // Turns what is typed into tokens and reports the field's tokens (validateTokenField).
    void validateTokenField();

    QSize sizeHint() const override;

Q_SIGNALS:
    void tokensEdited(const QStringList &tokens);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void postRowSelection(const QPoint &inWindow);
    bool commitTyped();
    QList<QRect> tokenRects() const;
    void placeEditor();

    DQExtensionValueTransformer m_transformer;
    QStringList m_tokens;
    QLineEdit *m_editor = nullptr;
};
