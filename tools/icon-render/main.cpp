// Renders the program's icon (resources/images/velmora.png) into an icon-theme tree:
//   velmora-icon-render SOURCE.png OUTPUT_DIR SIZE...
// writes OUTPUT_DIR/<size>x<size>/apps/velmora.png for every size.
#include <QDir>
#include <QImage>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QTextStream err(stderr);
    // Needs a source, an output folder and at least one size; wrong usage exits with 2, read and
    // write failures with 1.
    if (argc < 4) {
        err << "usage: velmora-icon-render SOURCE.png OUTPUT_DIR SIZE..." << Qt::endl;
        return 2;
    }
    const QString sourcePath = QString::fromLocal8Bit(argv[1]);
    const QImage source(sourcePath);
    if (source.isNull()) {
        err << "cannot read " << sourcePath << Qt::endl;
        return 1;
    }
    const QDir output(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        // Accepts 1 to 1024; the first bad size stops the run with 2, and the icons of earlier
        // sizes stay written.
        if (!ok || size <= 0 || size > 1024) {
            err << "not an icon size: " << argv[i] << Qt::endl;
            return 2;
        }
        // e.g. 48 gives 48x48/apps under the output folder, created with its parents by mkpath.
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = output.filePath(folder + QStringLiteral("/velmora.png"));
        // ARGB32 gives every output an alpha channel; KeepAspectRatio keeps a non-square source
        // non-square, e.g. 512x256 at size 64 gives 64x32.
        const QImage icon = source.convertToFormat(QImage::Format_ARGB32)
                                .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!output.mkpath(folder) || !icon.save(path, "PNG")) {
            err << "cannot write " << path << Qt::endl;
            return 1;
        }
    }
    return 0;
}
