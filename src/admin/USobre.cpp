/*
 * Builds the "Sobre" dialog: a header with the window icon, the product caption and the version
 * with its build date, a read-only fixed-width text area filled from Particulars, and an OK
 * button. Particulars gathers the operating system, memory, machine role, database location and
 * size, free disk space, the configured database version and the dates of ProgramFiles. It formats
 * each pair through line so the colons align. A 500 ms timer advances m_step and repaints only the
 * top-right corner, where paintEvent draws a rotating pie segment.
 */
#include "USobre.h"

#include "common/IniFile.h"
#include "database/DatabaseAddress.h"
#include "database/UVeskConst.h"
#include "app/LogArchive.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk {

namespace {

const QString kSection = QStringLiteral("VESK");

qint64 physicalMemory()
{
    // This source exists on Linux; when it cannot be opened, memory is reported from 0.
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Only the first line is read: "MemTotal: 16314428 kB" splits into three fields, and field 1
    // times 1024 gives 16705974272 bytes.
    const QList<QByteArray> fields = f.readLine().simplified().split(' ');
    // "MemTotal: 16314428 kB"
    return fields.size() >= 2 ? fields.at(1).toLongLong() * 1024 : 0;
}

// The compiler's date ("Dec 13 2026") as the program writes dates.
QString buildDate()
{
    // __DATE__ pads a one-digit day with a space ("Dec  3 2026"); simplified() collapses it to
    // "Dec 3 2026" so the "MMM d yyyy" pattern matches.
    const QString compiled = QString::fromLatin1(__DATE__).simplified();
    const QDate date = QLocale::c().toDate(compiled, QStringLiteral("MMM d yyyy"));
    // The C locale is used for parsing because __DATE__ month names are English; if parsing fails
    // the raw compiler text is shown instead.
    return date.isValid() ? QLocale().toString(date, QStringLiteral("dd/MM/yyyy")) : compiled;
}

} // namespace

QString TfrmSobre::line(const QString &label, const QString &value)
{
    // Example: line("Memória", "512") gives "Memória", 30 dots, ": ", then "512" and seven spaces;
    // longer values are not cut, since leftJustified does not truncate by default.
    return label.leftJustified(37, u'.') + QStringLiteral(": ") + value.leftJustified(10, u' ');
}

QStringList TfrmSobre::Particulars(const QString &programDir, const IniFile &config)
{
    QStringList lines;
    lines << line(QStringLiteral("Sistema operacional"), QSysInfo::prettyProductName());
    lines << line(QStringLiteral("Versão do sist. operacional"), QSysInfo::kernelVersion());
    lines << line(QStringLiteral("Memória"), LogArchive::megabytes(physicalMemory()));
    const QString role = config.value(kSection, QStringLiteral("Maquina"), QStringLiteral("Indefinida"));
    lines << line(QStringLiteral("Tipo de maquina"), role);
    // The server directory line is added only for client machines; toUpper makes the role
    // comparison case-insensitive.
    if (role.toUpper() == QLatin1String("CLIENTE"))
        lines << line(QStringLiteral("Dir. do servidor"),
                      config.value(kSection, QStringLiteral("PathServer"), QStringLiteral("Indefinido")));
    const DatabaseAddress address = DatabaseAddress::fromConfig(
        config, kSection, QDir(programDir).filePath(UVeskConst::DefaultDatabaseName), QString());
    lines << line(QStringLiteral("Banco de dados"), address.describe());
    const QFileInfo database(address.file);
    // The size line appears only for a local file that exists; a database on a server has no file
    // here to measure.
    if (!address.onServer() && database.exists())
        lines << line(QStringLiteral("Tamanho da base de dados"), LogArchive::megabytes(database.size()));
    // Free space is measured on the volume that holds programDir, which need not be the database's
    // volume.
    lines << line(QStringLiteral("Espaço em disco"), LogArchive::megabytes(QStorageInfo(programDir).bytesAvailable()));
    lines << line(QStringLiteral("Versão da base de dados"),
                  config.value(kSection, QStringLiteral("Versao"), QStringLiteral("Indefinida")));
    for (const QFileInfo &f : ProgramFiles(programDir))
        lines << line(f.fileName(), f.lastModified().toString(QStringLiteral("dd/MM/yyyy")));
    return lines;
}

TfrmSobre::TfrmSobre(const QString &programDir, const IniFile &config, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSobre"));
    setWindowTitle(QStringLiteral("Sobre o Vesk Zareze Rozivozida"));
    resize(640, 460);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    // When the application sets no window icon, the style's computer icon is used instead.
    icon->setPixmap(QApplication::windowIcon().isNull()
                        ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48)
                        : QApplication::windowIcon().pixmap(48, 48));
    top->addWidget(icon);
    auto *names = new QVBoxLayout;
    auto *product = new QLabel(UVeskConst::SystemCaption, this);
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    product->setFont(big);
    names->addWidget(product);
    // The build macro VESK_VERSION is used only when no application version is set at run time.
    const QString version = QApplication::applicationVersion().isEmpty() ? QStringLiteral(VESK_VERSION)
                                                                        : QApplication::applicationVersion();
    lblVersao = new QLabel(QStringLiteral("Versão: ") + version + QStringLiteral("  (compilado em ") + buildDate()
                               + u')',
                           this);
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    names->addWidget(lblVersao);
    top->addLayout(names, 1);
    // Room for the small animation painted in the corner.
    top->addSpacing(48);
    layout->addLayout(top);

    mmoInfo = new QPlainTextEdit(this);
    mmoInfo->setObjectName(QStringLiteral("mmoInfo"));
    mmoInfo->setReadOnly(true);
    mmoInfo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    mmoInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoInfo->setPlainText(Particulars(programDir, config).join(u'\n'));
    layout->addWidget(mmoInfo, 1);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    layout->addWidget(btnOk, 0, Qt::AlignRight);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *timer = new QTimer(this);
    timer->setInterval(500);
    connect(timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a full turn every 6 seconds at 500 ms per step.
        m_step = (m_step + 1) % 12;
        // Only the 48x48 corner kept free by the spacing is repainted; it contains the 36x36
        // circle drawn at width()-52, 12.
        update(QRect(width() - 56, 8, 48, 48));
    });
    timer->start();
}

void TfrmSobre::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // A pie segment going round, alternating green and the button colour.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r(width() - 52, 12, 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Button));
    p.drawEllipse(r);
    // Odd steps paint green and even steps the palette's Mid colour, so the segment alternates as
    // it moves.
    p.setBrush(m_step % 2 ? QColor(0, 150, 60) : palette().color(QPalette::Mid));
    // Qt angles are in sixteenths of a degree, counter-clockwise from 3 o'clock. A start of 90
    // minus 30 per step with a span of -30 sweeps clockwise from 12 o'clock; step 1 covers 60 down
    // to 30 degrees.
    p.drawPie(r, (90 - m_step * 30) * 16, -30 * 16);
}

} // namespace vesk
