#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class QPushButton;

// A question with a row of answers, each with its own key: the clearing
// question's three ways, the reset question, the split's emptying warning.
// A tap outside gives no answer.
class TableChoiceDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    struct Choice
    {
        QString key;
        QString label;
        QColor colour;
        bool filled = false;
    };

    TableChoiceDialog(QWidget *context, const QString &title, const QString &message, const QList<Choice> &choices);

    const std::optional<QString> &answer() const { return m_answer; }
    QPushButton *button(const QString &key) const;
    QString title() const { return m_title; }
    QString message() const { return m_message; }

private:
    QString m_title;
    QString m_message;
    std::optional<QString> m_answer;
};
