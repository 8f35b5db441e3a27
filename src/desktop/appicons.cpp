// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Quorvantel developers

#include "desktop/appicons.h"

#include <QApplication>
#include <QDir>
#include <QIconEngine>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>

#include <functional>
#include <optional>

namespace {

const QString Folder = QStringLiteral(":/quorvantel/icons");

// An icon made only when a size of it is first asked for, which a window manager does once the
// window is shown: until then it costs nothing. The sizes it offers are known beforehand.
class DeferredIconEngine final : public QIconEngine
{
public:
    DeferredIconEngine(std::function<QIcon()> make, QList<QSize> sizes)
        : m_make(std::move(make)), m_sizes(std::move(sizes))
    {
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return made().pixmap(size, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return made().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_sizes.isEmpty() ? made().availableSizes(mode, state) : m_sizes;
    }
    // Not made just to be asked: an icon waiting to be made counts as one.
    bool isNull() override { return m_icon ? m_icon->isNull() : false; }
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }

private:
    const QIcon &made()
    {
        if (!m_icon && m_make)
            m_icon = m_make();
        return *m_icon;
    }

    std::function<QIcon()> m_make;
    QList<QSize> m_sizes; // empty: whatever the made icon has
    std::optional<QIcon> m_icon;
};

// One drawing's bitmaps, rendered at build time as ":/quorvantel/icons/NAME-SIZE.png", read as PNG by
// name: a reader left to guess the format would load every image plugin of the system to ask it
// first. The icon scales the nearest size for any other.
QIcon rendered(const QString &name)
{
    const QString prefix = name + QLatin1Char('-');
    QList<QSize> sizes;
    for (const QString &file : QDir(Folder).entryList({prefix + QStringLiteral("*.png")}, QDir::Files)) {
        bool isSize = false;
        const int size = QStringView(file).sliced(prefix.size()).chopped(4).toInt(&isSize);
        if (isSize)
            sizes.append(QSize(size, size));
    }
    auto decode = [prefix, sizes] {
        QIcon icon;
        for (const QSize &size : sizes) {
            QImageReader reader(QDir(Folder).filePath(prefix + QString::number(size.width()) + QStringLiteral(".png")),
                                "png");
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            if (!image.isNull())
                icon.addPixmap(QPixmap::fromImage(image));
        }
        return icon;
    };
    return QIcon(new DeferredIconEngine(decode, sizes));
}

class DeferredPicturesStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(which, option, widget);
        const QPointer<QStyle> base = baseStyle();
        return QIcon(new DeferredIconEngine(
            [base, which] { return base ? base->standardIcon(which, nullptr, nullptr) : QIcon(); }, {}));
    }
};

} // namespace

QIcon AppIcons::window()
{
    return rendered(QStringLiteral("semaforo"));
}

QIcon AppIcons::tray()
{
    return rendered(QStringLiteral("semaforo-tray"));
}

QStyle *AppIcons::styleWithDeferredPictures()
{
    // A style of its own, made by name: the proxy takes ownership of it, and the application's own
    // style object goes once this one is set.
    return new DeferredPicturesStyle(QApplication::style()->name());
}
