#pragma once

#include <QWidget>

#include <functional>

class FontScaleProvider;
class Preferences;
class QCheckBox;
class QLabel;
class QVBoxLayout;

// The device's display options: whether the screen may turn to portrait, and
// the text scale of the whole application. Both apply at once; nothing goes
// to the database or the cloud.
class DisplaySettingsPage : public QWidget
{
    Q_OBJECT

public:
    struct Collaborators
    {
        Preferences *preferences = nullptr;
        FontScaleProvider *fontScale = nullptr;
        // Locks or frees the screen's orientation; nothing when empty.
        std::function<void(bool allowPortrait)> applyOrientation;
    };

    explicit DisplaySettingsPage(Collaborators collaborators, QWidget *parent = nullptr);

    void setPortraitAllowed(bool allowed);

private:
    void build();
    void refreshPortrait();
    void rebuildFontChoices();

    Collaborators m_with;
    QCheckBox *m_portrait = nullptr;
    QLabel *m_portraitIcon = nullptr;
    QLabel *m_portraitSubtitle = nullptr;
    QWidget *m_fontCard = nullptr;
};
