#pragma once

#include <QString>

class QLineEdit;

// Names typed on a till keyboard often come in lower case; fields for names
// capitalise each word as it is typed, keeping the cursor where it was.
class WordCapitaliser
{
public:
    static void attach(QLineEdit *field);
    static QString capitalised(const QString &text);
};
