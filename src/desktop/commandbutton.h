// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#pragma once

#include <QPushButton>

// A command button as desktop users expect it: Enter on the focused button presses it, as Space
// does. With wrapping on, a caption too long for the button's width breaks onto more lines
// instead of widening the button; its text (and so its accessible name) stays the whole caption.
class CommandButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CommandButton(const QString &text, QWidget *parent = nullptr);

    void setWrapsText(bool wraps);
    bool wrapsText() const { return m_wraps; }
    // Height the caption needs when wrapped within width, frame and margins included.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return m_wraps; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where the caption is drawn.
    QRect captionRect() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int captionFlags() const;

    bool m_wraps = false;
};
