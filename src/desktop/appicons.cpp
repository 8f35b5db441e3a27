#include "desktop/appicons.h"

#include <QDir>
#include <QIconEngine>
#include <QImageReader>
#include <QPixmap>

namespace AppIcons {

namespace {

const QString Folder = QStringLiteral(":/quorvantel/icons");

// One drawing's bitmaps, rendered at build time as ":/quorvantel/icons/NAME-SIZE.png". They are read
// only when a size is first asked for, which a window manager does once the window is shown, so that
// start-up decodes nothing; and they are read as PNG by name, since a reader left to guess the format
// would load every image plugin of the system to ask it first. The icon scales the nearest size for
// any other.
class RenderedIconEngine final : public QIconEngine
{
public:
    explicit RenderedIconEngine(const QString &name) : m_prefix(name + QLatin1Char('-'))
    {
        for (const QString &file : QDir(Folder).entryList({m_prefix + QStringLiteral("*.png")}, QDir::Files)) {
            bool isSize = false;
            const int size = QStringView(file).sliced(m_prefix.size()).chopped(4).toInt(&isSize);
            if (isSize)
                m_sizes.append(QSize(size, size));
        }
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return decoded().pixmap(size, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        decoded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return decoded().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return m_sizes; }
    bool isNull() override { return m_sizes.isEmpty(); }
    QIconEngine *clone() const override { return new RenderedIconEngine(*this); }
    QString key() const override { return QStringLiteral("RenderedIconEngine"); }

private:
    const QIcon &decoded()
    {
        if (m_icon.isNull()) {
            for (const QSize &size : std::as_const(m_sizes)) {
                QImageReader reader(
                    QDir(Folder).filePath(m_prefix + QString::number(size.width()) + QStringLiteral(".png")), "png");
                reader.setAutoDetectImageFormat(false);
                const QImage image = reader.read();
                if (!image.isNull())
                    m_icon.addPixmap(QPixmap::fromImage(image));
            }
        }
        return m_icon;
    }

    QString m_prefix;
    QList<QSize> m_sizes;
    QIcon m_icon; // all sizes, once one was asked for
};

} // namespace

QIcon window()
{
    return QIcon(new RenderedIconEngine(QStringLiteral("semaforo")));
}

QIcon tray()
{
    return QIcon(new RenderedIconEngine(QStringLiteral("semaforo-tray")));
}

} // namespace AppIcons
