#include "gui/deck/SaveDialog.h"

#include "core/Session.h"
#include "core/deck/DeckFile.h"
#include "core/shell/Clock.h"
#include "core/shell/Settings.h"
#include "core/shell/Titles.h"
#include "gui/base/Prompter.h"
#include "gui/base/Twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>

#include <algorithm>

const QString SaveDialog::kCaption = QStringLiteral("Save As");

namespace {

constexpr int kPathRole = Qt::UserRole;

// The root of the volume a path lies on; "/" when the system cannot tell.
QString rootOf(const QString& path)
{
    const QStorageInfo volume(path);
    return volume.isValid() && !volume.rootPath().isEmpty() ? volume.rootPath() : QDir::rootPath();
}

} // namespace

SaveDialog::SaveDialog(Desk& desktop)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      desktop_(desktop)
{
    setObjectName(QStringLiteral("frmSave"));
    setWindowTitle(kCaption);
    setFixedSize(Twips::size(4575, 3495));

    dlbDrive = Twips::place<QComboBox>(this, "dlbDrive", 120, 120, 2055, 315);
    dlbDir = Twips::place<QListWidget>(this, "dlbDir", 120, 600, 2055, 2340);
    dlbDir->setSelectionMode(QAbstractItemView::SingleSelection);
    dlbDir->setToolTip(QStringLiteral("Double-click a folder to open it"));
    flbFile = Twips::place<QListWidget>(this, "flbFile", 2280, 120, 2175, 2430);
    flbFile->setSelectionMode(QAbstractItemView::SingleSelection);
    txtSaveName = Twips::place<QLineEdit>(this, "txtSaveName", 2280, 2640, 2175, 285);
    cmdCancel = Twips::place<QPushButton>(this, "cmdCancel", 2520, 3000, 975, 375);
    cmdCancel->setText(QStringLiteral("&Cancel"));
    cmdOK = Twips::place<QPushButton>(this, "cmdOK", 3480, 3000, 975, 375);
    cmdOK->setText(QStringLiteral("&OK"));
    cmdOK->setDefault(true);

    // The proposed name is the moment the dialog was made; it is not made again.
    txtSaveName->setText(DeckFile::defaultFileName(desktop_.session().clock().now()));

    // Read without the store's default (the working folder, where the set files are).
    QString start = desktop_.session().settings().read(Keys::kSavePath.section, Keys::kSavePath.key, QString());
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = firstFolder();  // never saved, or the folder of last time is gone
    fillDrives();
    setDirectory(start);

    connect(dlbDrive, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!fillingDrives_)
            chooseDrive(index);
    });
    connect(dlbDir, &QListWidget::itemActivated, this, &SaveDialog::directoryActivated);
    // A name is copied only when the player picks a file: the keyboard focus reaching the list
    // makes its first file current without selecting it, and must leave the typed name alone.
    connect(flbFile, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { txtSaveName->setText(item->text()); });
    connect(flbFile, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = flbFile->selectedItems();
        if (!chosen.isEmpty())
            txtSaveName->setText(chosen.first()->text());
    });
    connect(cmdOK, &QPushButton::clicked, this, &SaveDialog::ok);
    connect(cmdCancel, &QPushButton::clicked, this, &SaveDialog::cancel);
}

QString SaveDialog::SaveName() const
{
    const QString separator = QDir::separator();
    return directory_.endsWith(separator) ? directory_ + txtSaveName->text()
                                          : directory_ + separator + txtSaveName->text();
}

QStringList SaveDialog::drives() const
{
    QStringList out;
    for (int i = 0; i < dlbDrive->count(); ++i)
        out.append(dlbDrive->itemText(i));
    return out;
}

void SaveDialog::fillDrives()
{
    // Without drive letters the drives are the file system's root and its mount points.
    QStringList roots{QDir::rootPath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Pseudo file systems (proc, sysfs, cgroups) hold no space and no decks.
        if (volume.isValid() && volume.isReady() && volume.bytesTotal() > 0 && !roots.contains(volume.rootPath()))
            roots.append(volume.rootPath());
    }
    std::sort(roots.begin() + 1, roots.end());
    fillingDrives_ = true;
    dlbDrive->clear();
    dlbDrive->addItems(roots);
    fillingDrives_ = false;
}

void SaveDialog::showDrive()
{
    const QString root = rootOf(directory_);
    int index = dlbDrive->findText(root);
    fillingDrives_ = true;
    if (index < 0) {
        dlbDrive->addItem(root);
        index = dlbDrive->count() - 1;
    }
    dlbDrive->setCurrentIndex(index);
    fillingDrives_ = false;
}

void SaveDialog::chooseDrive(int index)
{
    if (index < 0 || index >= dlbDrive->count())
        return;
    const QString root = dlbDrive->itemText(index);
    setDirectory(driveDirectory_.value(root, root));
}

void SaveDialog::setDirectory(const QString& path)
{
    directory_ = QDir::cleanPath(QDir(path).absolutePath());
    driveDirectory_.insert(rootOf(directory_), directory_);
    showDrive();

    // The folders on the way down, the shown one last and selected, then the folders in it.
    dlbDir->clear();
    QStringList chain;
    // From the text of the path: a folder that is gone still shows the way back up.
    for (QString p = directory_;;) {
        chain.prepend(p);
        const QString parent = QFileInfo(p).path();
        if (parent == p)
            break;
        p = parent;
    }
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [this](const QIcon& icon, int depth, const QString& name, const QString& full) {
        auto* item = new QListWidgetItem(icon, QString(depth * 2, QLatin1Char(' ')) + name, dlbDir);
        item->setData(kPathRole, full);
        return item;
    };
    for (int depth = 0; depth < chain.size(); ++depth) {
        const QString& full = chain.at(depth);
        const QString name = depth == 0 ? full : QFileInfo(full).fileName();
        QListWidgetItem* item = add(open, depth, name, full);
        if (depth == chain.size() - 1)
            dlbDir->setCurrentItem(item);
    }
    // A folder that cannot be read simply shows nothing inside; the way back stays.
    const QDir here(directory_);
    const auto folders = here.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& folder : folders)
        add(closed, int(chain.size()), folder.fileName(), folder.absoluteFilePath());

    flbFile->clear();
    flbFile->addItems(here.entryList({QStringLiteral("*") + DeckFile::kExtension}, QDir::Files,
                                     QDir::Name | QDir::IgnoreCase));
}

void SaveDialog::directoryActivated(QListWidgetItem* item)
{
    if (item)
        setDirectory(item->data(kPathRole).toString());
}

QString SaveDialog::firstFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString SaveDialog::replaceQuestion(const QString& fileName) { return fileName + QStringLiteral(" exists. Replace it?"); }

void SaveDialog::ok()
{
    // A deck file is replaced only when the player says so; No leaves the dialog as it was.
    const QFileInfo target(SaveName());
    if (target.exists() && !desktop_.prompter().ask(this, Titles::kProgram, replaceQuestion(target.fileName())))
        return;
    desktop_.session().settings().write(Keys::kSavePath, directory_);
    hide();
    emit accepted(SaveName());
}

void SaveDialog::cancel()
{
    hide();
    emit cancelled();
}

void SaveDialog::closeEvent(QCloseEvent* event)
{
    // Closing through the frame is a Cancel: the deck builder must not stay disabled.
    event->accept();
    if (!desktop_.hasEnded())
        emit cancelled();
}
