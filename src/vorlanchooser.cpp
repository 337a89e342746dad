/*
 * Lists the units found on the LAN and opens a view on the one whose address stands in the address
 * box. A timer drives the refresh, which replaces only the rows from the first difference on and
 * finds the selected unit again by its address. Pressing a row merely copies its address into the
 * box; the button, Return and a double-click all end in the same connect slot, which reads the box
 * and not the list. A typed address therefore takes the same path as a listed one.
 */
#include "vorlanchooser.h"

#include "common.h"
#include "include/libvorlan.h"
#include "mainwindow.h"
#include "popupkeyguard.h"
#include "sessionmanager.h"

#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidgetItem>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

const std::unordered_map<Vorlan::UnitRole, QString> RoleNames = {
    {Vorlan::VORLAN_ROLE_INVALID, QStringLiteral("<INVALID>")},
    {Vorlan::VORLAN_ROLE_SINGLE, QStringLiteral("Single")},
    {Vorlan::VORLAN_ROLE_PRIMARY, QStringLiteral("Primary")},
    {Vorlan::VORLAN_ROLE_MIRROR, QStringLiteral("Mirror")},
};

const std::unordered_map<Vorlan::UnitType, QString> UnitNames = {
    {Vorlan::VORLAN_UTYPE_INVALID, QStringLiteral("<INVALID>")},
    {Vorlan::VORLAN_UTYPE_SERVER_ALDER, QStringLiteral("Server Elm")},
    {Vorlan::VORLAN_UTYPE_SERVER_BIRCH, QStringLiteral("Server Fir")},
    {Vorlan::VORLAN_UTYPE_CEDAR, QStringLiteral("Cedar")},
};

// Newer units may report values that this program does not know; show the number.
template <typename Enum>
QString NameOf(const std::unordered_map<Enum, QString>& Names, Enum Value)
{
    // A lookup with at() would throw for a value missing from the table; find leaves room for the
    // numbered fallback, so a value of 9 without an entry reads "<UNKNOWN 9>".
    const auto It = Names.find(Value);
    if (It != Names.end())
        return It->second;
    return QStringLiteral("<UNKNOWN %1>").arg(static_cast<qulonglong>(Value));
}

QString FromUtf8(const std::string& Text)
{
    // The explicit length keeps text that follows an embedded zero byte.
    return QString::fromUtf8(Text.data(), static_cast<int>(Text.size()));
}

// INVALID and MAX are not columns: MAX is 8, which leaves 7.
constexpr int ColumnCount = static_cast<int>(ChooserColumn::MAX) - 1;

QStringList RowTexts(const Vorlan::LANVorlan& Unit)
{
    QStringList Texts;
    Texts.reserve(ColumnCount);
    // reserve only sets memory aside; the cells must exist before they are assigned by index
    // below.
    for (int Column = 0; Column < ColumnCount; ++Column)
        Texts << QString();
    Texts[VorlanChooser::ColumnTypeToIndex(ChooserColumn::IP)] = FromUtf8(Unit.IP);
    // A nickname equal to the GUID counts as no nickname.
    Texts[VorlanChooser::ColumnTypeToIndex(ChooserColumn::NICKNAME)] =
        Unit.Nickname == Unit.GUID ? QStringLiteral("(none)") : FromUtf8(Unit.Nickname);
    Texts[VorlanChooser::ColumnTypeToIndex(ChooserColumn::TYPE)] = NameOf(UnitNames, Unit.Type);
    Texts[VorlanChooser::ColumnTypeToIndex(ChooserColumn::GUID)] = FromUtf8(Unit.GUID);
    Texts[VorlanChooser::ColumnTypeToIndex(ChooserColumn::ROLE)] = NameOf(RoleNames, Unit.CurrentRole);
    Texts[VorlanChooser::ColumnTypeToIndex(ChooserColumn::VERSION)] = FromUtf8(Unit.CommunicatorVersion);
    Texts[VorlanChooser::ColumnTypeToIndex(ChooserColumn::API)] = FromUtf8(Unit.APIVersion);
    return Texts;
}

// Reads a row back in the form RowTexts builds, one text per column in column order, so that the
// refresh can compare the two lists directly.
QStringList ItemTexts(const QTreeWidgetItem* Item)
{
    QStringList Texts;
    Texts.reserve(ColumnCount);
    for (int Column = 0; Column < ColumnCount; ++Column)
        Texts << Item->text(Column);
    return Texts;
}

} // namespace

VorlanChooser* VorlanChooser::Instance = nullptr;

VorlanChooser::VorlanChooser(MainWindow* MainWin) : QWidget(nullptr), MainWin(MainWin)
{
    setupUi(this);
    setFont(SizeDefaultFont(10));
    setWindowIcon(QIcon(QStringLiteral(":icons/icon.png")));

    for (auto Column = static_cast<uint8_t>(ChooserColumn::IP); Column <= static_cast<uint8_t>(ChooserColumn::API);
         ++Column)
        VorlanFinderList->header()->setSectionResizeMode(ColumnTypeToIndex(static_cast<ChooserColumn>(Column)),
                                                         QHeaderView::ResizeToContents);

    // Key_Return is the main key alone. The keypad's Enter is a different key, which the address
    // box still reports through returnPressed.
    auto* ConnectShortcut = new QShortcut(QKeySequence(Qt::Key_Return), this, nullptr, nullptr, Qt::WindowShortcut);
    ConnectShortcut->setObjectName(QStringLiteral("ConnectShortcut"));
    connect(ConnectShortcut, &QShortcut::activated, this, &VorlanChooser::OnConnectClicked);
    PopupKeyGuard::Install();
    connect(ConnectButton, &QPushButton::clicked, this, &VorlanChooser::OnConnectClicked);
    connect(VorlanIPBox, &QLineEdit::returnPressed, this, &VorlanChooser::OnConnectClicked);
    connect(VorlanFinderList, &QTreeWidget::itemPressed, this, &VorlanChooser::OnVorlanSelected);
    connect(VorlanFinderList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* Item, int) {
        // The address has to be in the box first, because connecting reads it from there.
        OnVorlanSelected(Item, 0);
        OnConnectClicked();
    });

    auto* RefreshTimer = new QTimer(this);
    RefreshTimer->setObjectName(QStringLiteral("RefreshTimer"));
    connect(RefreshTimer, &QTimer::timeout, this, &VorlanChooser::RefreshLANVorlans);
    RefreshTimer->start(500);

    RefreshLANVorlans();

    Instance = this;
}

VorlanChooser::~VorlanChooser() = default;

int VorlanChooser::ColumnTypeToIndex(ChooserColumn Type)
{
    // The enum starts its real columns at 1 and the tree at 0: IP (1) is column 0, API (7) is
    // column 6. INVALID would give -1, which is no column.
    return static_cast<int>(Type) - 1;
}

void VorlanChooser::RefreshLANVorlans()
{
    // While the window is hidden the timer keeps ticking but the units are not read, so after a
    // show the list catches up at the next tick, within about half a second.
    if (!isVisible())
        return;

    const std::vector<Vorlan::LANVorlan> Units = Vorlan::GetLANVorlans();

    // The selection is remembered as an address, not as an item pointer, since its item may be
    // deleted below.
    bool HadSelection = false;
    std::string Previous;
    const QList<QTreeWidgetItem*> Selected = VorlanFinderList->selectedItems();
    if (!Selected.isEmpty())
    {
        HadSelection = true;
        Previous = Selected.first()->text(ColumnTypeToIndex(ChooserColumn::IP)).toUtf8().toStdString();
    }

    std::vector<QStringList> Rows;
    Rows.reserve(Units.size());
    for (const Vorlan::LANVorlan& Unit : Units)
        Rows.push_back(RowTexts(Unit));

    // Rows that still show the same unit keep their items: a double-click whose two
    // presses straddle a refresh must land on the item that took the first press.
    int Kept = 0;
    // Only the matching run at the top is kept. With rows A, B, C and a new list A, C, Kept stops
    // at 1: C and B are removed from the end, then C is added anew.
    while (Kept < VorlanFinderList->topLevelItemCount() && Kept < static_cast<int>(Rows.size()) &&
           ItemTexts(VorlanFinderList->topLevelItem(Kept)) == Rows[static_cast<size_t>(Kept)])
        ++Kept;
    while (VorlanFinderList->topLevelItemCount() > Kept)
        delete VorlanFinderList->takeTopLevelItem(VorlanFinderList->topLevelItemCount() - 1);
    for (size_t Idx = static_cast<size_t>(Kept); Idx < Rows.size(); ++Idx)
        // Filled before it is inserted, so the header measures each row once.
        VorlanFinderList->addTopLevelItem(new QTreeWidgetItem(Rows[Idx]));

    // The previously selected unit's row is current again (the last one, should several share
    // its address); without one, no row is.
    QTreeWidgetItem* Reselect = nullptr;
    // Row numbers equal unit numbers here, because Rows was built in the order of Units and the
    // list now holds exactly those rows.
    if (HadSelection)
        for (size_t Idx = 0; Idx < Units.size(); ++Idx)
            if (Units[Idx].IP == Previous)
                Reselect = VorlanFinderList->topLevelItem(static_cast<int>(Idx));
    QList<QTreeWidgetItem*> Wanted;
    if (Reselect)
        Wanted << Reselect;
    // Left alone when already so, not to disturb a click in progress.
    if (VorlanFinderList->currentItem() != Reselect || VorlanFinderList->selectedItems() != Wanted)
        VorlanFinderList->setCurrentItem(Reselect);
    QTreeWidgetItem* First = VorlanFinderList->topLevelItem(0);

    // Never overwrite what the operator typed.
    if (!VorlanFinderList->currentItem() && VorlanIPBox->text().isEmpty() && First)
    {
        VorlanFinderList->setCurrentItem(First);
        // Setting the current item in code raises no itemPressed, so the box is filled by a direct
        // call.
        OnVorlanSelected(First, 0);
    }
}

void VorlanChooser::OnNewClicked(bool)
{
}

void VorlanChooser::OnVorlanSelected(QTreeWidgetItem* Selected, int)
{
    if (!Selected)
        return;
    VorlanIPBox->setText(Selected->text(ColumnTypeToIndex(ChooserColumn::IP)));
}

void VorlanChooser::OnConnectClicked()
{
    if (Connecting)
        return;
    Connecting = true;
    // Clears the flag on every way out, the early return and an exception included. Being declared
    // before Handle it is destroyed after it, so a new attempt cannot start until the session
    // handle is gone.
    struct Done
    {
        bool& Flag;
        ~Done() { Flag = false; }
    } ClearWhenDone{Connecting};

    const QString Typed = VorlanIPBox->text();
    StatusLabel->clear();
    const std::string IP = Typed.toUtf8().toStdString();
    // Held across AddView and the hide, so the registry stays locked while the view is built.
    std::unique_ptr<SessionHandle> Handle = SessionManager::GetInstance()->CreateSessionByIP(IP);
    if (!Handle)
    {
        // Without a word the failed attempt would look like a hang. The label shows plain text.
        StatusLabel->setText(QStringLiteral("Could not connect to \"%1\".").arg(Typed));
        // The window stays open with the address still in the box, ready to be corrected or tried
        // again.
        return;
    }
    MainWin->AddView(Handle->GetSession());
    hide();
    Handle.reset();
}
