// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "desktop/inputfields.h"

#include "settings/numbers.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QValidator>

#include <algorithm>
#include <iterator>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), isAsciiDigit);
}

// Refuses an edit by the user that would leave a character other than a digit (a drop, an input
// method's text); what the program sets is not edited and so not judged.
class DigitsValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override { return allDigits(input) ? Acceptable : Invalid; }
};

class NumericFieldGuard final : public QObject
{
public:
    explicit NumericFieldGuard(QLineEdit *field) : QObject(field), m_field(field) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_field)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::Paste)) {
                pasteDigits(QClipboard::Clipboard);
                return true;
            }
            return InputFields::dropsNumericKey(key->text(), key->modifiers());
        }
        case QEvent::ContextMenu:
            showContextMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
                return false;
            pasteDigits(QClipboard::Selection);
            return true;
        }
        default:
            return false;
        }
    }

private:
    void pasteDigits(QClipboard::Mode mode)
    {
        if (m_field->isReadOnly())
            return;
        // A clipboard without digits pastes nothing rather than only deleting the selection.
        const QString digits = InputFields::digitsOnly(QGuiApplication::clipboard()->text(mode));
        if (digits.isEmpty())
            return;
        startUndoStep();
        m_field->insert(digits);
        startUndoStep();
    }

    // A line edit undoes a paste as a step of its own, apart from the typing around it. Its insert()
    // joins the typing; a cursor move is what separates steps, so the cursor steps aside and back,
    // keeping the selection.
    void startUndoStep()
    {
        const QString text = m_field->text();
        if (text.isEmpty())
            return;
        const int cursor = m_field->cursorPosition();
        const int selectionStart = m_field->selectionStart();
        const int selectionLength = m_field->selectionLength();
        if (cursor > 0) {
            m_field->cursorBackward(false);
            m_field->cursorForward(false);
        } else {
            m_field->cursorForward(false);
            m_field->cursorBackward(false);
        }
        if (selectionLength > 0) {
            if (cursor == selectionStart)
                m_field->setSelection(selectionStart + selectionLength, -selectionLength);
            else
                m_field->setSelection(selectionStart, selectionLength);
        }
    }

    // The field's own menu, its paste reduced to digits like the keyboard's. The paste entry is known
    // by the line edit's own (translated) text before its shortcut: it has no other name.
    void showContextMenu(const QPoint &globalPos)
    {
        QMenu *menu = m_field->createStandardContextMenu();
        const QString pasteText = QLineEdit::tr("&Paste");
        for (QAction *action : menu->actions()) {
            if (action->text().section(QLatin1Char('\t'), 0, 0) != pasteText)
                continue;
            disconnect(action, &QAction::triggered, m_field, nullptr);
            connect(action, &QAction::triggered, this, [this] { pasteDigits(QClipboard::Clipboard); });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(globalPos);
    }

    QLineEdit *m_field;
};

} // namespace

bool InputFields::dropsNumericKey(const QString &text, Qt::KeyboardModifiers modifiers)
{
    if (text.isEmpty() || allDigits(text))
        return false;
    const QChar first = text.at(0);
    // The same test a line edit makes before it types a key's text.
    if (first.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers held = modifiers & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return first.isPrint() || first.category() == QChar::Other_PrivateUse || first.isHighSurrogate();
}

QString InputFields::digitsOnly(const QString &text)
{
    QString digits;
    std::copy_if(text.cbegin(), text.cend(), std::back_inserter(digits), isAsciiDigit);
    return digits;
}

void InputFields::keepToDigits(QLineEdit *field)
{
    field->setValidator(new DigitsValidator(field));
    field->installEventFilter(new NumericFieldGuard(field));
}

QString InputFields::enteredNumber(const QString &text, std::int64_t upperBound)
{
    QString result = text;
    // Each test reads the text afresh, as the corrections build on each other.
    if (Numbers::leadingWholeNumber(result) > upperBound)
        result = QString::number(upperBound);
    if (Numbers::leadingWholeNumber(result) < 1)
        result = QStringLiteral("1");
    return result;
}
