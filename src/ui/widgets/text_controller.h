#pragma once

#include <QObject>
#include <QString>

// Holds the text of an input that the caller owns, so the caller can read,
// preset or clear it while the input is on screen.
class TextController : public QObject
{
    Q_OBJECT
public:
    explicit TextController(QObject *parent = nullptr) : QObject(parent) { }
    explicit TextController(const QString &text, QObject *parent = nullptr) : QObject(parent), m_text(text) { }

    QString text() const { return m_text; }
    void setText(const QString &text);
    void clear() { setText(QString()); }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString m_text;
};
