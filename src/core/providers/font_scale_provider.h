#pragma once

#include <QLatin1StringView>
#include <QObject>

class Preferences;

// The operator's text scale, applied to every screen. Stored in the
// preferences so the first frame after a restart already uses it.
class FontScaleProvider : public QObject
{
    Q_OBJECT

public:
    static constexpr QLatin1StringView kPreferenceKey { "app_font_scale" };

    explicit FontScaleProvider(Preferences &preferences, QObject *parent = nullptr);

    double scale() const { return m_scale; }
    // Reads the stored scale (1.0 when none) and notifies.
    void init();
    // Any value is taken as given; the settings page offers the sensible ones.
    void setScale(double scale);

Q_SIGNALS:
    void changed();

private:
    Preferences &m_preferences;
    double m_scale = 1.0;
};
