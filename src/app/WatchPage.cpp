/*
 * Builds the weekly-watch page and sends every store read, store write and scheduler change
 * through the StoreWorker as a job. The closure each job returns updates the page on the UI
 * thread, and each such update ends in Refresh. Refresh reads the list, the last run and the
 * schedule state and hands them to Show. Show keeps m_listed in step with the list rows, so
 * RemoveSelected can index it by row. A run now starts a child QProcess, made once and reused, and
 * RunEnded reports its exit code. The last opened report lives in the settings under one key, and
 * it decides whether the last run's reminder is still emitted.
 */
#include "app/WatchPage.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTime>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "app/ChildRun.h"
#include "app/Named.h"
#include "app/QtPath.h"
#include "app/QtText.h"
#include "app/SettingsFile.h"
#include "app/StoreWorker.h"
#include "cli/HostOptions.h"
#include "store/CompareCollections.h"
#include "store/RememberedCookie.h"
#include "text/DateTime.h"
#include "text/PathText.h"
#include "watch/ScheduleStatus.h"
#include "watch/Scheduler.h"
#include "watch/WatchText.h"

namespace dp::app {

namespace {

// Sets the same text as the object name and the accessible name, so a control is found and read
// aloud by one name. It returns the widget so it can be used inline in the constructor.
template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(U(name));
    widget->setAccessibleName(U(name));
    return widget;
}

// A time whose hour and minute are moved between with the arrow keys; Tab
// leaves it, as it leaves every other control.
class TimeField final : public QTimeEdit {
  public:
    using QTimeEdit::QTimeEdit;

  protected:
    // Bypasses QDateTimeEdit's handling, which would step between the hour and minute sections,
    // and goes straight to QWidget's focus chain.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// A label with content gives it to screen readers: its name says what it is
// and what it holds, as the seller reads it (without the link's markup).
void Say(QLabel* label, const QString& name, const QString& shown, const QString& spoken) {
    // Returns early when the text and the description are already these, so a repeated refresh
    // announces nothing to accessibility clients.
    if (label->text() == shown && label->accessibleDescription() == spoken)
        return;
    // Worked example of the name chosen below: m_lastRun's spoken "上次运行：…" begins with its name
    // and is used whole. m_status's "已关注 X" becomes "关注状态：已关注 X". An empty text leaves just the
    // name.
    label->setText(shown);
    // The name says what the label is, unless its text says so already.
    label->setAccessibleName(spoken.isEmpty()          ? name
                             : spoken.startsWith(name) ? spoken
                                                       : name + U("：") + spoken);
    label->setAccessibleDescription(spoken);
    // The value-change event is built and sent only while an accessibility client is active.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(label, spoken);
        QAccessible::updateAccessibility(&event);
    }
}

// The common case: what is shown is also what is spoken, as for plain-text labels.
void Say(QLabel* label, const QString& name, const QString& text) {
    Say(label, name, text, text);
}

// Builds a CollectionInfo holding only the three choices, so a keyword's conditions are described
// by the same ConditionsText as a collection's. Two keywords count as changed when these texts
// differ.
QString ConditionsOf(const WatchedKeyword& keyword) {
    CollectionInfo info;
    info.source = keyword.source;
    info.sort = keyword.sort;
    info.pages = keyword.pages;
    return FromUtf8(ConditionsText(info));
}

// A set, so the comparison in ChangeText ignores the order and duplicates of the own items.
std::set<std::string> IdsOf(const WatchedKeyword& keyword) {
    std::set<std::string> ids;
    for (const SavedOwnItem& item : keyword.ownItems)
        ids.insert(item.itemId);
    return ids;
}

// What adding a keyword already watched changed: its choices, its own items.
QString ChangeText(const WatchedKeyword& was, const WatchedKeyword& now) {
    // Traced: with the same conditions, ids {a,b} both times give "我的宝贝2件保留". Ids {a} then {a,b}
    // give "我的宝贝 1件 → 2件". No change in conditions and no items either time gives "没有改变".
    QStringList changes;
    if (ConditionsOf(was) != ConditionsOf(now))
        changes << U("搜索条件 ") + ConditionsOf(was) + U(" → ") + ConditionsOf(now);
    const size_t before = was.ownItems.size();
    const size_t after = now.ownItems.size();
    if (IdsOf(was) == IdsOf(now)) {
        if (after > 0)
            changes << U("我的宝贝%1件保留").arg(after);
    } else {
        changes << U("我的宝贝 %1件 → %2件").arg(before).arg(after);
    }
    return changes.isEmpty() ? U("没有改变") : changes.join(U("；"));
}

}  // namespace

// Walks the host option table and reads each option's endpoint through its member pointer. An
// empty URL adds nothing; each set one adds its "--name" flag followed by the URL.
QStringList HostArguments(const Endpoints& endpoints) {
    QStringList arguments;
    for (const cli::HostOption& host : cli::HostOptions()) {
        const std::string& url = endpoints.*host.target;
        if (!url.empty())
            arguments << QStringLiteral("--") + QString::fromUtf8(host.name)
                      << QString::fromStdString(url);
    }
    return arguments;
}

// m_program and m_cookieFile get defaults here, and the setters may replace them before a run.
// Every widget member except m_process is created in this constructor, before any connected slot
// can run.
WatchPage::WatchPage(StoreWorker& worker, std::filesystem::path dataDir, QWidget* parent)
    : QWidget(parent),
      m_worker(worker),
      m_dataDir(std::move(dataDir)),
      m_program(ChildRunProgram()),
      m_cookieFile(CookieFileIn(DefaultConfigDir())) {
    setObjectName(QStringLiteral("page6"));
    auto* layout = new QVBoxLayout(this);
    // Below the tab strip, which lies over the page's top.
    layout->setContentsMargins(12, 26, 6, 4);

    auto* addRow = new QHBoxLayout;
    auto* keywordLabel = new QLabel(U("关键词："), this);
    addRow->addWidget(keywordLabel);
    m_keyword = Named(new QLineEdit(this), "关注关键词");
    keywordLabel->setBuddy(m_keyword);
    addRow->addWidget(m_keyword, 1);
    m_source = Named(new QComboBox(this), "关注范围");
    m_source->addItems({U("全网"), U("天猫")});
    m_order = Named(new QComboBox(this), "关注排序");
    m_order->addItems({U("人气"), U("销量")});
    m_pages = Named(new QComboBox(this), "关注页数");
    m_pages->addItems({U("前1页"), U("前2页"), U("前3页")});
    // Index 2 is the third item, so a new keyword defaults to three pages; AddKeyword stores the
    // index plus one.
    m_pages->setCurrentIndex(2);
    m_attach = Named(new QCheckBox(U("附上【5】的我的宝贝"), this), "附上我的宝贝");
    auto* add = Button("添加关注", "添加关注", this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_source, m_order, m_pages, m_attach, add})
        addRow->addWidget(w);
    layout->addLayout(addRow);

    m_list = Named(new QListWidget(this), "关注列表");
    layout->addWidget(m_list, 1);
    auto* listRow = new QHBoxLayout;
    auto* remove = Button("删除所选", "删除关注", this);
    m_run = Button("现在运行", "现在运行", this);
    listRow->addWidget(remove);
    listRow->addWidget(m_run);
    listRow->addStretch(1);
    layout->addLayout(listRow);

    auto* scheduleRow = new QHBoxLayout;
    auto* weeklyLabel = new QLabel(U("每周运行（北京时间）："), this);
    scheduleRow->addWidget(weeklyLabel);
    m_weekday = Named(new QComboBox(this), "每周运行的星期");
    weeklyLabel->setBuddy(m_weekday);
    m_weekday->addItems({U("星期一"), U("星期二"), U("星期三"), U("星期四"), U("星期五"),
                         U("星期六"), U("星期日")});
    // 9:00 is only the field's starting value; Schedule reads whatever the field shows when
    // clicked.
    m_time = Named(new TimeField(QTime(9, 0), this), "每周运行的时间");
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* schedule = Button("设置每周运行", "设置每周运行", this);
    auto* unschedule = Button("取消每周运行", "取消每周运行", this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_weekday, m_time, schedule, unschedule})
        scheduleRow->addWidget(w);
    scheduleRow->addStretch(1);
    layout->addLayout(scheduleRow);
    m_schedule = Named(new QLabel(this), "每周运行状态");
    // Plain text: a data folder's name is never read as markup. Selectable,
    // so the crontab lines of a schedule not taken can be copied.
    m_schedule->setTextFormat(Qt::PlainText);
    m_schedule->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(m_schedule);

    m_lastRun = Named(new QLabel(this), "上次运行");
    m_lastRun->setWordWrap(true);
    // Lets the report link be followed by mouse or keyboard. With external opening off, a click
    // reaches linkActivated below instead of the desktop's URL handler.
    m_lastRun->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_lastRun->setOpenExternalLinks(false);
    // The report is noted as opened first, which may end the reminder, and only then is the window
    // asked to open it.
    connect(m_lastRun, &QLabel::linkActivated, this, [this](const QString& link) {
        NoteReportOpened(QUrl(link).toLocalFile());
        emit reportAsked(QUrl(link));
    });
    layout->addWidget(m_lastRun);
    m_status = Named(new QLabel(this), "关注状态");
    layout->addWidget(m_status);

    connect(add, &QPushButton::clicked, this, &WatchPage::AddKeyword);
    // Return in the keyword field adds the keyword, as the button does.
    connect(m_keyword, &QLineEdit::returnPressed, this, &WatchPage::AddKeyword);
    connect(remove, &QPushButton::clicked, this, &WatchPage::RemoveSelected);
    connect(schedule, &QPushButton::clicked, this, &WatchPage::Schedule);
    connect(unschedule, &QPushButton::clicked, this, &WatchPage::Unschedule);
    connect(m_run, &QPushButton::clicked, this, &WatchPage::RunNow);
}

WatchPage::~WatchPage() {
    // A run started here ends with the window: asked to stop, it keeps what
    // it collected and writes its summary within a second or two.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // Disconnecting first keeps the finished and error handlers, which touch widgets and the
        // worker, from running during the waits below.
        m_process->disconnect(this);
        AskChildToStop(*m_process);
        // Allows three seconds for the asked stop, then kills the child and allows one more second
        // to reap it.
        if (!m_process->waitForFinished(3000))
            m_process->kill();
        m_process->waitForFinished(1000);
    }
}

// Each message goes both to the status label and out through told, so the window can show it too.
void WatchPage::Tell(const QString& text) {
    Say(m_status, U("关注状态"), text);
    emit told(text);
}

// The job runs on the worker thread and copies only the data folder. `this` is captured for the
// returned closure, which the worker runs on the UI thread and only while the page still exists.
void WatchPage::Refresh() {
    // The job reads nothing of the page: the page may go before the worker runs it.
    m_worker.Run(this,
                 [this, dataDir = m_dataDir](
                     std::unique_ptr<CollectionStore>& store) -> std::function<void()> {
                     std::vector<WatchedKeyword> list;
                     std::optional<WatchRunRecord> last;
                     // Without an opened store, the list comes back empty and the last run absent,
                     // which Show displays as no runs yet.
                     if (store) {
                         list = store->WatchList();
                         last = store->LastWatchRun();
                     }
                     // "已设置" only for a schedule the scheduler took; the folder it runs
                     // for, against the one this window shows.
                     std::vector<std::string> schedule = ScheduleStatusLines(
                         InstalledScheduleState(), dataDir, UnixSecondsFromMarketTime(Now()));
                     // The results are moved into the closure, and mutable lets them be moved on
                     // into Show instead of copied.
                     return [this, list = std::move(list), last = std::move(last),
                             schedule = std::move(schedule)]() mutable {
                         Show(std::move(list), std::move(last), schedule);
                     };
                 });
}

void WatchPage::Show(std::vector<WatchedKeyword> list, std::optional<WatchRunRecord> last,
                     const std::vector<std::string>& schedule) {
    // m_listed is replaced on every call, so after it the list rows match it one to one and
    // RemoveSelected can use a row as its index.
    m_listed = std::move(list);
    // A refresh that finds what is shown changes nothing on the screen: the
    // page opened again stays at rest.
    QStringList lines;
    for (const WatchedKeyword& keyword : m_listed)
        lines << FromUtf8(WatchListLine(keyword));
    QStringList shown;
    for (int i = 0; i < m_list->count(); ++i)
        shown << m_list->item(i)->text();
    // Rows are rebuilt only when some line differs. Clearing would also drop the current
    // selection, so an unchanged list keeps it.
    if (lines != shown) {
        m_list->clear();
        m_list->addItems(lines);
    }
    QStringList scheduleLines;
    for (const std::string& line : schedule)
        scheduleLines << QString::fromUtf8(line);
    Say(m_schedule, U("每周运行状态"), scheduleLines.join(QLatin1Char('\n')));
    // The reminder state is cleared on every Show and set again below only while it still applies,
    // so an opened report ends the reminder at the next refresh.
    m_lastLine.clear();
    m_lastReport.clear();
    if (!last) {
        Say(m_lastRun, U("上次运行"), U("还没有运行过每周关注。"));
    } else {
        const QString report = QString::fromUtf8(last->report);
        const QString link = QUrl::fromLocalFile(report).toString();
        const QString found =
            last->findings.empty() ? U("没有需要处理的事") : FromUtf8(last->findings);
        const QString said = U("上次运行：") + MinuteText(last->startedUnix) + U("，") + found;
        // The shown text is HTML, with the sentence escaped and the report as a link. The spoken
        // text is the plain sentence with "（打开报告）" in place of the markup.
        Say(m_lastRun, U("上次运行"),
            said.toHtmlEscaped() + U(" <a href=\"") + link.toHtmlEscaped() + U("\">打开报告</a>"),
            said + U("（打开报告）"));
        // The reminder names its run, and stays only until its report was
        // opened from the window.
        if (!last->findings.empty() && !ReportWasOpened(report)) {
            m_lastLine = U("每周关注（") + MinuteText(last->startedUnix) + U("）：") +
                         FromUtf8(last->findings);
            m_lastReport = report;
            // Emitted on every refresh that finds the reminder still open, not just once; the
            // window gets the line and the report's path.
            emit findings(m_lastLine, report);
        }
    }
    // Emitted last, after the list, the labels and the reminder are all set.
    emit refreshed();
}

void WatchPage::AddKeyword() {
    // Surrounding spaces are dropped, so a keyword of spaces alone counts as empty.
    const QString typed = m_keyword->text().trimmed();
    if (typed.isEmpty()) {
        Tell(U("请先输入要关注的关键词。"));
        m_keyword->setFocus();
        return;
    }
    WatchedKeyword keyword;
    keyword.keyword = ToUtf8(typed);
    // Combo indices start at 0 and the stored choices at 1: 全网 is 1 and 天猫 2, 人气 1 and 销量 2, 前3页
    // 3.
    keyword.source = m_source->currentIndex() + 1;
    keyword.sort = m_order->currentIndex() + 1;
    keyword.pages = m_pages->currentIndex() + 1;
    // A keyword watched already keeps its own items, with the times its runs
    // found, unless the fifth page's list is attached in their place.
    const auto listed =
        std::find_if(m_listed.begin(), m_listed.end(),
                     [&](const WatchedKeyword& k) { return k.keyword == keyword.keyword; });
    // Matches by exact keyword text against the list as last shown, so a keyword saved since the
    // last refresh is not found here.
    const std::optional<WatchedKeyword> was =
        listed != m_listed.end() ? std::optional<WatchedKeyword>(*listed) : std::nullopt;
    // When attaching is asked but no provider was set, control falls to the branch below and keeps
    // the old items.
    if (m_attach->isChecked() && m_ownItems) {
        for (const OwnItem& item : m_ownItems()) {
            SavedOwnItem saved{item.itemId, item.title, item.delistText};
            // An item given with an empty delist text takes the saved entry of the same id whole,
            // keeping what earlier runs recorded. An item with a delist text, or with a new id, is
            // saved as given.
            if (was && saved.delistTime.empty()) {
                for (const SavedOwnItem& known : was->ownItems)
                    if (known.itemId == item.itemId)
                        saved = known;
            }
            keyword.ownItems.push_back(saved);
        }
    } else if (was) {
        keyword.ownItems = was->ownItems;
    }
    // The message is built now from the list as shown. It is told only when the save succeeds; on
    // failure the store's own message is told instead.
    const QString said =
        was ? U("已更新关注 ") + FromUtf8(keyword.keyword) + U("：") + ChangeText(*was, keyword)
            : U("已关注 ") + FromUtf8(keyword.keyword);
    m_worker.Run(
        this,
        [this, keyword, said](std::unique_ptr<CollectionStore>& store) -> std::function<void()> {
            // With no store the job yields a failure carrying a fixed message, so the page still
            // hears back and refreshes.
            const StoreResult saved = store ? store->SaveWatchedKeyword(keyword)
                                            : StoreResult{false, "历史记录库无法使用。"};
            return [this, saved, said] {
                Tell(saved.ok ? said : FromUtf8(saved.message));
                // The field is cleared only on success, so a keyword that failed can be retried as
                // typed.
                if (saved.ok)
                    m_keyword->clear();
                // Runs after success and after failure alike, bringing the list and the labels
                // back in step with the store.
                Refresh();
            };
        });
}

void WatchPage::RemoveSelected() {
    // currentRow is -1 when nothing is selected; the bounds check keeps the row a valid index into
    // m_listed.
    const int row = m_list->currentRow();
    if (row < 0 || row >= static_cast<int>(m_listed.size())) {
        Tell(U("请先在列表里选中要删除的关键词。"));
        return;
    }
    // The keyword is copied out before the job is queued, since a refresh may replace m_listed
    // before the job runs.
    const std::string keyword = m_listed[static_cast<size_t>(row)].keyword;
    m_worker.Run(
        this, [this, keyword](std::unique_ptr<CollectionStore>& store) -> std::function<void()> {
            const StoreResult removed = store ? store->RemoveWatchedKeyword(keyword)
                                              : StoreResult{false, "历史记录库无法使用。"};
            return [this, removed, keyword] {
                Tell(removed.ok ? U("不再关注 ") + FromUtf8(keyword) : FromUtf8(removed.message));
                Refresh();
            };
        });
}

void WatchPage::Schedule() {
    // The weekday index plus one, so 星期一 is 1 and 星期日 is 7; the hour and minute come from the time
    // field.
    const WeeklyTime time{m_weekday->currentIndex() + 1, m_time->time().hour(),
                          m_time->time().minute()};
    // The schedule runs this same program against the page's data folder.
    const WatchCommand command{OwnProgramPath(), Utf8FromPath(m_dataDir)};
    // systemctl or schtasks may take a moment: on the worker, not the UI thread.
    m_worker.Run(
        this,
        [this, time, command,
         tools = m_tools](std::unique_ptr<CollectionStore>&) -> std::function<void()> {
            const ScheduleResult made = InstallSchedule(time, command, tools);
            return [this, made, time, command] {
                // Every outcome ends in the Refresh below, so the schedule label then shows the
                // state the scheduler reports.
                switch (made.outcome) {
                    case ScheduleResult::Outcome::Enabled:
                        Tell(U("已设置每周运行：") + QString::fromUtf8(WeeklyTimeText(time)) +
                             U("（北京时间）"));
                        break;
                    case ScheduleResult::Outcome::WrittenNotEnabled:
                        // The crontab lines to paste stand on the schedule label below,
                        // one a line, where they can be selected.
                        Tell(U("计划文件已写出，但系统的计划程序没有接受（") +
                             QString::fromUtf8(made.failedTool) + U("），每周运行没有设置。"));
                        break;
                    case ScheduleResult::Outcome::Failed:
                        Tell(made.refusal.empty()
                                 ? U("每周运行没有设置成功。")
                                 : U("每周运行没有设置成功：") + QString::fromUtf8(made.refusal));
                        break;
                }
                Refresh();
            };
        });
}

void WatchPage::Unschedule() {
    m_worker.Run(
        this, [this, tools = m_tools](std::unique_ptr<CollectionStore>&) -> std::function<void()> {
            const ScheduleResult removed = RemoveSchedule(tools);
            return [this, removed] {
                // Only Enabled counts as removed here; any other outcome names the tool that
                // failed.
                Tell(removed.outcome == ScheduleResult::Outcome::Enabled
                         ? U("已取消每周运行。")
                         : U("计划程序没有撤下每周运行（") + QString::fromUtf8(removed.failedTool) +
                               U("）。"));
                Refresh();
            };
        });
}

namespace {

// Only the last opened report is kept, so opening another report afterwards makes the earlier one
// count as unopened again.
const QString kOpenedReportKey = QStringLiteral("watch/openedReport");

// A report's path as a link gives it back and as the store keeps it.
QString SamePath(const QString& path) {
    // Both sides of every comparison pass through this, so forms that differ only in separator
    // style or redundant parts compare equal.
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

}  // namespace

bool WatchPage::ReportWasOpened(const QString& report) {
    // The settings are read on each call, so the answer reflects a note written since the last
    // refresh.
    return OpenSettings().value(kOpenedReportKey).toString() == SamePath(report);
}

void WatchPage::NoteReportOpened(const QString& report) {
    // The note is written for any opened report; the reminder is dropped only when that report is
    // the one the reminder is for.
    OpenSettings().setValue(kOpenedReportKey, SamePath(report));
    if (!m_lastReport.isEmpty() && SamePath(report) == SamePath(m_lastReport)) {
        m_lastLine.clear();
        m_lastReport.clear();
        emit reminderDone();
    }
}

QStringList WatchPage::RunArguments() const {
    // For example, with data folder /d and no hosts or cookie: watch run --data-dir /d
    // --no-notify.
    QStringList arguments = {QStringLiteral("watch"), QStringLiteral("run"),
                             QStringLiteral("--data-dir"), FromPath(m_dataDir)};
    arguments << m_hostArguments;
    std::error_code ec;
    // The cookie is passed only when the path names an existing regular file; an error from the
    // check leaves it out.
    if (!m_cookieFile.empty() && std::filesystem::is_regular_file(m_cookieFile, ec))
        arguments << QStringLiteral("--cookie-file") << FromPath(m_cookieFile);
    arguments << QStringLiteral("--no-notify");
    return arguments;
}

void WatchPage::RunEnded(int code, bool crashed) {
    m_run->setEnabled(true);
    // A crash is checked before the code, since Qt gives a crashed child's exit code no meaning.
    if (crashed)
        Tell(U("每周关注运行中途意外退出了，这次的报告可能不完整。"));
    else if (code == 0)
        Tell(U("每周关注运行完毕。"));
    else if (code == 5)
        Tell(U("另一个每周关注正在运行，这次没有运行。"));
    else if (code == 129 || code == 130 || code == 143)
        Tell(U("每周关注已停止，已采集的部分写进了报告。"));
    else
        Tell(U("每周关注运行结束（退出码 ") + QString::number(code) + U("），详情见报告。"));
    // Reads the new last run, so its findings and its report link appear.
    Refresh();
}

void WatchPage::RunNow() {
    // One run at a time from this page; a second click while a run is going only says so.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        Tell(U("每周关注正在运行。"));
        return;
    }
    // The process object is made on the first run and then reused, so its signal connections are
    // made once.
    if (!m_process) {
        m_process = new QProcess(this);
        PrepareChildRun(*m_process);
        // Its progress is for a terminal; the report says how it went.
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QProcess::nullDevice());
        connect(m_process, &QProcess::finished, this,
                [this](int code, QProcess::ExitStatus status) {
                    RunEnded(code, status == QProcess::CrashExit);
                });
        // A program that did not start sends no `finished`.
        connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            // Other errors, such as a crash, still end in finished and so in RunEnded.
            if (error != QProcess::FailedToStart)
                return;
            m_run->setEnabled(true);
            Tell(U("每周关注没有运行起来：找不到或无法启动程序 ") + m_program);
        });
    }
    // The button stays disabled until finished or a start failure enables it again.
    m_run->setEnabled(false);
    Tell(U("正在运行每周关注…"));
    // start returns at once; the outcome arrives through the two connections above.
    m_process->start(m_program, RunArguments());
}

}  // namespace dp::app
