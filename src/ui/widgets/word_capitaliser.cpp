/*
 * Upper-cases the first letter of each word in a line edit as the user types, by rewriting the
 * whole text.
 */
#include "ui/widgets/word_capitaliser.h"

#include <QLineEdit>

void WordCapitaliser::attach(QLineEdit *field)
{
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
        const QString words = capitalised(text);
        if (words != text) {
            const int cursor = field->cursorPosition();
            field->setText(words);
            // setText puts the cursor at the end; the saved position still fits because
            // upper-casing one QChar keeps the length.
            field->setCursorPosition(cursor);
        }
    });
}

QString WordCapitaliser::capitalised(const QString &text)
{
    QString out = text;
    bool wordStart = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            wordStart = true;
        } else {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        }
    }
    return out;
}
