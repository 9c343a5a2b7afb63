#pragma once

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class TextController;

struct NumericKeypadFieldOptions
{
    QString hint;
    QString prefixText;
    QIcon prefixIcon;
    // Given: the field is filled with it; absent: the field is not filled.
    std::optional<QColor> fillColor;
    int maxLength = 15;
};

// A read-only number field that opens the on-screen keypad when tapped; the
// system keyboard never opens. The keypad's answer is written into the
// caller's controller; a dismissed keypad leaves it as it was.
class NumericKeypadField : public QWidget
{
    Q_OBJECT
public:
    NumericKeypadField(TextController *controller, const QString &label, const NumericKeypadFieldOptions &options = {},
        QWidget *parent = nullptr);

    QString label() const { return m_label; }
    int maxLength() const { return m_options.maxLength; }
    QLineEdit *lineEdit() const { return m_edit; }

public Q_SLOTS:
    void openNumpad();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<TextController> m_controller;
    QString m_label;
    NumericKeypadFieldOptions m_options;
    QLineEdit *m_edit = nullptr;
    bool m_opening = false;
};
