/*
 * Stores a new text and signals real changes only, so two sides that update each other come to
 * rest.
 */
#include "ui/widgets/text_controller.h"

void TextController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged(m_text);
}
