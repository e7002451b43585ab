#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One path looked at the way copying names things. The walk starts on the file name and goes up
// one component at a time; on the component it stands on, the strip operations take away what
// copying adds (the word "copy" in ten languages, trailing numbers) and add up what they took in
// patternsRate, and isCurrentPathComponentAutonamed recognises the names the desktop gives to new
// folders.
//
// The component under examination is in Unicode normalization form C, as the patterns are: a name
// reads the same whether the file system hands it over precomposed or decomposed.
//
// Made, used and dropped by one operation on one thread.
class DQPatternedString
{
public:
    explicit DQPatternedString(const QString &string);

    // Puts the walk on the last component, the file name.
    void resetCurrentPathComponent();
    // One component up, without its extension (folders too). Past the first component the
    // current component becomes absent.
    void moveToNextPathComponent();

    // Strips one copy word at the start of the current component (with the separators around it),
    // adding 1 to the rate; a component that is nothing but the prefix stays as it is.
    void removePrefixCopyPattern();
    // Strips every copy word that follows a separator, adding 1 per word, then a trailing run of
    // separated numbers, adding the number its digits make together ("2 3" adds 23).
    void removeSufixCopyPattern();
    // Strips as above, then answers whether what is left is one of the automatic folder names.
    bool isCurrentPathComponentAutonamed();

    QString description() const { return m_mainString; }

    QStringList pathComponents() const { return m_pathComponents; }
    void setPathComponents(const QStringList &components) { m_pathComponents = components; }
    quint64 currentComponentIndex() const { return m_currentComponentIndex; }
    void setCurrentComponentIndex(quint64 index) { m_currentComponentIndex = index; }
    // The sum of everything the strip operations found, never reset. It saturates at the largest
    // value instead of wrapping, so a name full of digits never looks like an original.
    quint64 patternsRate() const { return m_patternsRate; }
    void setPatternsRate(quint64 rate) { m_patternsRate = rate; }
    const std::optional<QString> &currentPathComponent() const { return m_currentPathComponent; }
    void setCurrentPathComponent(const std::optional<QString> &component) { m_currentPathComponent = component; }
    QString mainString() const { return m_mainString; }
    void setMainString(const QString &string) { m_mainString = string; }

private:
    void addToRate(quint64 amount);

    QStringList m_pathComponents;
    quint64 m_currentComponentIndex = 0;
    quint64 m_patternsRate = 0;
    std::optional<QString> m_currentPathComponent;
    QString m_mainString;
};
