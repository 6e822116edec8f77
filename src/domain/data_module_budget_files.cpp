/*
 * Keeps the list of budget-file entries, each a file name with an alias, in the settings store
 * under numbered BudgetFile\i sections counted by DBFiles\Count, and answers lookups by alias or
 * file name. LoadBudgetFiles rebuilds the list from settings, giving repeated aliases new names
 * through MakeUniqueAlias and IsBudgetFileAliasExists, then points the current entry back into the
 * new list; SaveBudgetFiles writes the list back with one flush. The default file is stored as a
 * path under its own key, not as an entry. AskForDatabase turns the host dialog's choice into
 * creating, opening or restoring a file, and RemoveBudgetFile drops the connection and password
 * when the removed entry is current.
 */
#include "domain/data_module.h"

#include "app/utilities.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kDefaultFile = QStringLiteral("DB");
const QString kCount = QStringLiteral("DBFiles\\Count");

QString EntryPath(int i, const QString& key) {
    return QStringLiteral("BudgetFile\\") + QString::number(i) + QLatin1Char('\\') + key;
}

// A "Count" written by hand can be anything; no entry lies beyond the highest [BudgetFile\i]
// section, so reading stops there instead of walking a billion empty items.
int UsableCount(const TSettingsStore& storage) {
    // Matches only whole names such as "BudgetFile\7", in any case, and captures the index.
    static const QRegularExpression section(QStringLiteral("^BudgetFile\\\\(\\d+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    int highest = -1;
    for (const QString& name : storage.SectionNames()) {
        const auto match = section.match(name);
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    // Example: Count 1000000000 with sections up to BudgetFile\4 gives 5; with no such section
    // highest stays -1 and the count clamps to 0.
    return std::clamp(storage.ReadInteger(kCount, 0), 0, highest + 1);
}

} // namespace

bool Tdm::LoadBudgetFiles() {
    // The current entry is owned by the list; keep it alive across the reload and point back to
    // its counterpart in the new list.
    std::unique_ptr<TBudgetFile> current = FBudgetFiles.Take(FBudgetFiles.Current());
    FBudgetFiles.Clear();

    const int count = UsableCount(*FStorage);
    for (int i = 0; i < count; ++i) {
        const QString fileName = FStorage->ReadUtf8Limited(EntryPath(i, QStringLiteral("FileName")));
        // An entry without a file name is skipped, so the list is renumbered from 0 at the next
        // save.
        if (fileName.isEmpty())
            continue;
        // The fallback alias uses the settings index, so it may differ from the entry's place in
        // the new list.
        QString alias =
            FStorage->ReadUtf8Limited(EntryPath(i, QStringLiteral("Alias")), QStringLiteral("File%1").arg(i));
        // Two entries under one alias would share one backup history, and the rotation of one would
        // delete the other's copies: a repeated alias (left by an older version) is told apart.
        alias = MakeUniqueAlias(alias.trimmed());
        FBudgetFiles.Append(std::make_unique<TBudgetFile>(fileName, alias));
    }

    // Picks the last entry with the same file name and alias, or else the first with the same file
    // name; when none has the file name, the kept entry is appended, so the open file stays
    // current.
    if (current) {
        TBudgetFile* same = nullptr;
        for (const auto& entry : FBudgetFiles.Files())
            if (entry->FileName == current->FileName && (!same || entry->Alias == current->Alias))
                same = entry.get();
        FBudgetFiles.SetCurrent(same ? same : AppendBudgetFile(std::move(current)));
    }
    return true;
}

bool Tdm::SaveBudgetFiles() {
    // One write of the settings file for the whole list.
    FStorage->SetAutoFlush(false);
    // Sections beyond the new count left by a longer list stay in the settings but lie past Count,
    // so they are not read back.
    for (size_t i = 0; i < FBudgetFiles.Files().size(); ++i) {
        FStorage->WriteUtf8Limited(EntryPath(static_cast<int>(i), QStringLiteral("FileName")),
                                   FBudgetFiles.Files()[i]->FileName);
        FStorage->WriteUtf8Limited(EntryPath(static_cast<int>(i), QStringLiteral("Alias")),
                                   FBudgetFiles.Files()[i]->Alias);
    }
    FStorage->WriteInteger(kCount, FBudgetFiles.Count());
    FStorage->SetAutoFlush(true);
    FStorage->Flush();
    return true;
}

// Exact, case-sensitive match; skipB lets an entry being edited be checked against the others
// only.
TBudgetFile* Tdm::GetBudgetFileByAlias(const QString& aAlias, const TBudgetFile* skipB) const {
    for (const auto& entry : FBudgetFiles.Files())
        if (entry.get() != skipB && entry->Alias == aAlias)
            return entry.get();
    return nullptr;
}

TBudgetFile* Tdm::GetBudgetFileByFileName(const QString& aFileName, const TBudgetFile* skipB) const {
    for (const auto& entry : FBudgetFiles.Files())
        if (entry.get() != skipB && entry->FileName == aFileName)
            return entry.get();
    return nullptr;
}

bool Tdm::IsBudgetFileAliasExists(const QString& aAlias, const TBudgetFile* B) const {
    // Without regard to case and blanks: see MakeUniqueAlias.
    const QString alias = aAlias.trimmed();
    for (const auto& entry : FBudgetFiles.Files())
        if (entry.get() != B && entry->Alias.trimmed().compare(alias, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool Tdm::IsBudgetFileFileNameExists(const QString& aFileName, const TBudgetFile* B) const {
    return GetBudgetFileByFileName(aFileName, B) != nullptr;
}

QString Tdm::GetDefaultBudgetFileName() const {
    return FStorage->ValueExists(kDefaultFile) ? FStorage->ReadString(kDefaultFile) : QString();
}

// The default is kept by path, so IsBudgetFileDefault is true for every entry naming that file.
void Tdm::SetDefaultBudgetFileName(const TBudgetFile* B) {
    if (B)
        FStorage->WriteString(kDefaultFile, B->FileName);
    else
        FStorage->DeleteValue(kDefaultFile);
    FStorage->Flush();
}

bool Tdm::IsBudgetFileDefault(const TBudgetFile* B) const {
    return B && B->FileName == GetDefaultBudgetFileName();
}

QString Tdm::GetNewBudgetAlias() const {
    return MakeUniqueAlias(FTexts.DefaultAlias);
}

QString Tdm::MakeUniqueAlias(const QString& base) const {
    QString candidate = base;
    // Example: base "Budget" with "Budget" and "budget 2" present yields "Budget 3", since the
    // check ignores case and blanks.
    for (int k = 2; IsBudgetFileAliasExists(candidate, nullptr); ++k)
        candidate = base + QLatin1Char(' ') + QString::number(k);
    return candidate;
}

// Example: with quillfen.qfdb and quillfen2.mdb present it returns quillfen3.qfdb; with
// GrabExistingOne it returns quillfen.qfdb; when 1 to 999 are all taken the loop ends at 1000.
QString Tdm::GetNewBudgetFileName(bool GrabExistingOne) const {
    const QString folder = GetDataFolder(QStringLiteral("Quillfen"), FTexts.DataFolderPrompt, FHost);
    auto base = [&](int number) -> QString {
        return folder + QStringLiteral("quillfen") + (number > 1 ? QString::number(number) : QString());
    };
    int number = 1;
    for (; number <= 999; ++number) {
        if (GrabExistingOne)
            break;
        if (!QFileInfo::exists(base(number) + QStringLiteral(".qfdb")) &&
            !QFileInfo::exists(base(number) + QStringLiteral(".mdb")))
            break;
    }
    return base(number) + QStringLiteral(".qfdb");
}

bool Tdm::AskForDatabase(TBudgetFile& aBudgetFile, int DialogType) {
    if (!FHost)
        return false;
    QString backup;
    // Code 1 creates the file, 2 accepts it only if it exists, 3 restores the chosen backup over
    // it; any other value gives false.
    switch (FHost->AskBudgetFile(*this, aBudgetFile, backup, DialogType)) {
    case 1:
        return CreateDataBaseFile(aBudgetFile.FileName);
    case 2:
        return QFileInfo::exists(aBudgetFile.FileName);
    case 3:
        return RestoreDatabase(backup, aBudgetFile.FileName);
    default:
        return false;
    }
}

TBudgetFile* Tdm::AppendBudgetFile(std::unique_ptr<TBudgetFile> B) {
    return FBudgetFiles.Append(std::move(B));
}

void Tdm::RemoveBudgetFile(TBudgetFile* B) {
    if (!B)
        return;
    // Password goes with the current file (PasswordFor), so it is cleared when the current entry
    // leaves.
    if (B == FBudgetFiles.Current()) {
        DBConnectionClose();
        FBudgetFiles.SetCurrent(nullptr);
        password.clear();
    }
    // The entry Take returns is destroyed here, so B must not be used after this call.
    FBudgetFiles.Take(B);
}
