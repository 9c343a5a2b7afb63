/*
 * Holds the text scale in memory and writes each new value through to the preferences.
 */
#include "providers/font_scale_provider.h"

#include "config/preferences.h"

FontScaleProvider::FontScaleProvider(Preferences &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences)
{ }

void FontScaleProvider::init()
{
    m_scale = m_preferences.getDouble(QString(kPreferenceKey), 1.0);
    Q_EMIT changed();
}

void FontScaleProvider::setScale(double scale)
{
    m_scale = scale;
    // Directly connected listeners run before the preference is written.
    Q_EMIT changed();
    m_preferences.setDouble(QString(kPreferenceKey), scale);
}
