#include "providers/font_scale_provider.h"

#include "config/preferences.h"

void FontScaleProvider::init()
{
    m_scale = Preferences::instance().getDouble(QString(kPreferenceKey), 1.0);
    Q_EMIT changed();
}

void FontScaleProvider::setScale(double scale)
{
    m_scale = scale;
    Q_EMIT changed();
    Preferences::instance().setDouble(QString(kPreferenceKey), scale);
}
