// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "desktop/commandbutton.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

CommandButton::CommandButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
}

void CommandButton::setWrapsText(bool wraps)
{
    m_wraps = wraps;
    updateGeometry();
    update();
}

void CommandButton::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Any modifier other than the keypad one makes this not count as Enter, because keypad Enter
    // carries KeypadModifier.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // An auto-repeated Enter is swallowed without a click, so holding the key presses the
        // button only once.
        if (!event->isAutoRepeat())
            animateClick();
        event->accept();
        return;
    }
    // Every other key, Space included, keeps QPushButton's handling.
    QPushButton::keyPressEvent(event);
}

int CommandButton::captionFlags() const
{
    // Measuring and drawing share these flags, so the height computed matches the text drawn.
    return Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
}

QRect CommandButton::captionRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

int CommandButton::heightForWidth(int width) const
{
    if (!m_wraps)
        return QPushButton::heightForWidth(width);
    // The style's frame and margins around the caption, as at the current size.
    const QRect contents = captionRect();
    // Padding is taken from the current size: a button 100 wide with an 84-wide content rect gives
    // 16, so a requested width of 200 wraps the caption within 184.
    const int horizontalPadding = this->width() - contents.width();
    const int verticalPadding = this->height() - contents.height();
    const QRect needed =
        fontMetrics().boundingRect(QRect(0, 0, std::max(1, width - horizontalPadding), 100000), captionFlags(), text());
    // Never shorter than the unwrapped button.
    return std::max(QPushButton::sizeHint().height(), needed.height() + verticalPadding);
}

QSize CommandButton::sizeHint() const
{
    if (!m_wraps)
        return QPushButton::sizeHint();
    // Before the first layout the width is 0, so the natural width stands in.
    const int w = width() > 0 ? width() : QPushButton::sizeHint().width();
    return {w, std::max(QPushButton::sizeHint().height(), heightForWidth(w))};
}

QSize CommandButton::minimumSizeHint() const
{
    // A minimum width of 0 lets layouts narrow the button, which then grows taller.
    return m_wraps ? QSize(0, heightForWidth(width())) : QPushButton::minimumSizeHint();
}

void CommandButton::paintEvent(QPaintEvent *event)
{
    if (!m_wraps) {
        QPushButton::paintEvent(event);
        return;
    }
    // The style draws the button without its caption; the caption is then laid out on lines.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Clearing the text stops the style from drawing the caption on a single line.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    QStyleOptionButton textOption;
    initStyleOption(&textOption);
    // Passing isEnabled() makes a disabled button's caption appear greyed, as the style draws it.
    painter.drawItemText(captionRect(), captionFlags(), textOption.palette, isEnabled(), text(), QPalette::ButtonText);
}
