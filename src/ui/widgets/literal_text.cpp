/*
 * Doubles each ampersand, so "A&B" becomes "A&&B" and displays literally.
 */
#include "ui/widgets/literal_text.h"

QString LiteralText::forButton(const QString &text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
