/*
 * Builds a scrolling page of three plain-text labels placed at fixed pixel positions: the help
 * lines, the guide paragraphs below them, and the text of the page rule in use at the bottom. The
 * constructor computes each label's place once, from the bottom of the one above. It then fixes
 * the inner page to the total size, so the scroll area scrolls when the window is smaller.
 * ShowRuleInUse changes only the rule label's text and may be called again later.
 * PutInTabOrderAfter links the help and guide labels into the window's tab chain.
 */
#include "app/HelpPage.h"

#include <QLabel>
#include <QStringList>
#include <algorithm>

#include "app/Named.h"
#include "app/QtText.h"
#include "cli/HostOptions.h"

namespace dp::app {

HelpPage::HelpPage(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("帮助滚动区"));
    setAccessibleName(U("优化帮助"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // The inner page has no layout: its children are placed by hand, and setWidget hands the page
    // to the scroll area at the end.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page3"));

    m_help = Named(new QLabel(page), "透明标签2", QRect(15, 30, 864, 328));
    m_help->setTextFormat(Qt::PlainText);
    m_help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_help->setText(HelpText());
    // Reachable by Tab, so the text can be read and copied without a mouse.
    m_help->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_help->setFocusPolicy(Qt::StrongFocus);
    // A screen reader reads the text itself, as the seller does.
    m_help->setAccessibleName(m_help->text());
    // The guide follows the help text, whose place stays as it is.
    m_guide = new QLabel(page);
    m_guide->setObjectName(QStringLiteral("使用指南"));
    m_guide->setTextFormat(Qt::PlainText);
    m_guide->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_guide->setWordWrap(true);
    m_guide->setText(GuideText());
    m_guide->setAccessibleName(m_guide->text());
    constexpr int kGuideWidth = 820;
    // The guide starts 12 pixels below the help label's box, which begins at y=30 and is at least
    // 328 pixels tall; a taller help text pushes the guide down. E.g. a hint of 300 gives 30 + 328
    // + 12 = 370.
    const int guideTop = 30 + std::max(328, m_help->sizeHint().height()) + 12;
    // With word wrap on, heightForWidth at the fixed width gives the guide exactly the height its
    // paragraphs need.
    m_guide->setGeometry(15, guideTop, kGuideWidth, m_guide->heightForWidth(kGuideWidth));
    // The page rule that reads the marketplace, below the guide.
    m_rule = new QLabel(page);
    m_rule->setObjectName(QStringLiteral("页面规则说明"));
    m_rule->setTextFormat(Qt::PlainText);
    // The text is set before the label is placed, because its height comes from its size hint.
    ShowRuleInUse();
    m_rule->setGeometry(15, m_guide->geometry().bottom() + 12, kGuideWidth,
                        m_rule->sizeHint().height());
    // As wide as the guide, so at the opening size nothing lies past the
    // right edge (the help text's label is wider than its lines).
    page->setFixedSize(15 + kGuideWidth + 12, m_rule->geometry().bottom() + 16);
    // The guide is selectable and focusable like the help text, so Tab can reach it and it can be
    // copied.
    m_guide->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_guide->setFocusPolicy(Qt::StrongFocus);
    setWidget(page);
}

void HelpPage::ShowRuleInUse() {
    // Unchanged text asks for no layout.
    const QString text = QString::fromStdString(cli::RuleInUseText());
    if (text == m_rule->text())
        return;
    m_rule->setText(text);
    m_rule->setAccessibleName(text);
}

void HelpPage::PutInTabOrderAfter(QWidget* before) {
    // Only the help and guide labels join the chain; the rule label keeps a QLabel's default,
    // which takes no focus.
    setTabOrder(before, m_help);
    setTabOrder(m_help, m_guide);
}

QString HelpPage::HelpText() {
    // Each entry is converted with U and the entries are joined by CR LF, so every empty string
    // becomes an empty line.
    static const char* const kLines[] = {
        "", "作者是个懒人，基础的东西就不在这里一一解释了，有不懂的请自己上搜索引擎查一查。",
        "", "软件分析的表格内，是你的某个宝贝所针对的某个/些（如果选择叠加的话）关键词",
        "", "在特定时间段内，所获取数据中所有商家宝贝的付款数/收货数的总和。",
        "", "",
        "", "关于上下架时间的几点共识：",
        "", "1.安排在行业的流量高峰期；",
        "", "2.让每个时间段都有流量；",
        "", "3.避开竞争。",
        "", "",
        "", "ps",
        "", "懒人版：找到空白的或者数值小的热卖时间段下架。",
        "",
    };
    QStringList lines;
    for (const char* line : kLines)
        lines << U(line);
    // Nothing follows the last entry. Because the first and last entries are empty, the text
    // starts and ends with CR LF.
    return lines.join(QStringLiteral("\r\n"));
}

QString HelpPage::GuideText() {
    // Adjacent literals join into one, so each comma-separated entry is one paragraph however its
    // source lines are split.
    static const char* const kParagraphs[] = {
        "使用指南",
        "热力图：【2】页表格的每一格，是采集到的竞品中在这一天、这一小时下架的宝贝的付款数/"
        "收货数之和，"
        "右下角的小字是件数。第一列是今天，表头写着每一列真实的星期几，第一行写着日期（如“星期日/"
        "12-13”）。颜色从深紫"
        "（少）到黄色（多），灰色格表示没有竞品在这一小时下架。鼠标停在格上可看卖得最好的几件，双击"
        "或按"
        "回车列出这一格的全部宝贝。",
        "推荐：右侧列出最适合安排下架的时段，先每天一个，再每天第二个，表格中用黑白框和序号标出。每"
        "条写明星期几、钟点和这个时段下一次到来的日期（如“星期日 21时（下次 12-20）”），理由"
        "说明本时段及前两小时的买家活跃度在一天24个这样的三小时中排第几，这三小时内下架的竞品件数和"
        "付款数"
        "合计，以及它们占全周付款数的比例；三小时的平均比例是3/168，约1.8%，低于平均说明竞争少。",
        "集中度：最拥挤的24个时段占全部付款数的比例（均匀分布时约14%）。不超过25%"
        "说明竞争分散，下架时间"
        "影响不大；达到50%说明竞争集中，下架时间很重要，要避开列出的最拥挤的几天。",
        "怎么做：宝贝上架7天后下架，之后每周都在同一时刻下架。所以在推荐的星期几和钟点上架（或重新"
        "上架）"
        "宝贝，它以后每周都会在这个时间下架。有几件宝贝，就把“要安排的宝贝数”设为几，把它们分别安排"
        "在"
        "列出的时段。",
        "【5】我的宝贝：粘贴自己店里宝贝的商品ID或网址（或用“导入…”读入文件），点“查询下架时间”"
        "查出每件宝贝现在的下架时间，再点“生成计划”。计划表的“操作”一栏：“保持”表示空着的时段里"
        "没有一个比它现在的时段得分高出10%以上，换过去不值得；“重新上架”表示它换到“建议下架时间”"
        "更好（或它必须换：它在深夜时段，或本店另一件宝贝已在同一时段），“重新上架时刻”就是操作的"
        "时间：宝贝在这一刻上架，7天后就在建议的时间下架，以后每周都在这个时间。要换的宝贝总是排到"
        "空着的得分最高的时段；“原因”一栏写明得分的变化、这个时段按得分排第几，保持的宝贝还写明它"
        "没有换去的最好空时段。",
        "下架时间未知或查询失败的宝贝也会安排：计划让它们重新上架，上架的时刻就定下了它们以后的下架"
        "时间。查询失败不会抹掉已经查到的下架时间，失败的原因写在时间旁边。下架时间查到超过7天，或"
        "宝贝已经按计划重新上架，点“查询下架时间”会重新查询它们；要全部重新查，点“全部重新查询”。",
        "计划过期：生成计划后，如果又采集或导入了竞品数据、重新查询了下架时间、改了宝贝列表，或者有"
        "宝贝的重新上架时刻已过（或不到10分钟），计划摘要前会写明“计划已过期”和原因，这时不能导出，"
        "请重新点“生成计划”。只是切换页面不会让计划过期。",
        "再次生成计划：上一次计划给出的时段保留。已经按计划重新上架的宝贝，除非有空时段得分高出10%"
        "以上，不再移动；还没来得及重新上架的宝贝仍去上一次计划的时段；得分相同时选上一次计划的"
        "时段，原因一栏写“与上次计划相同”。",
        "“导出日历”把要重新上架的宝贝写成日历文件（.ics），每件一个提醒，在重新上架时刻前10分钟"
        "提醒，可导入手机或电脑的日历。",
        "怎样在重新上架时刻上架：在卖家后台（千牛卖家工作台）“出售中的宝贝”里把这件宝贝下架，"
        "放入仓库；再到“仓库中的宝贝”里编辑它，发布时选择“定时上架”（或“放入仓库，定时上架”），"
        "填上计划表中的“重新上架时刻”。也可以在那一刻手动点“立刻上架”。计划可用“导出计划”存为"
        "表格，照表逐件操作。",
        "【6】每周关注：输入关键词，选好范围、排序和页数，点“添加关注”；勾选“附上【5】的我的宝贝”"
        "就把【5】页的宝贝一并附上，它们在这个关键词下和竞品比较。再添加一个已关注的关键词会更新它"
        "的选项，原来附上的宝贝保留（勾选附上时换成【5】页的宝贝），状态行说明改了什么。"
        "点“设置每周运行”让系统的计划任务（Linux 的 systemd 定时器，Windows 的任务计划程序）每周在"
        "选定的北京时间运行；点“现在运行”立刻运行一次，它用窗口的主机设置和记住的登录 Cookie，"
        "结果写在本页，不等桌面通知。每次运行采集全部关注的关键词，和上一次关注比较，写出报告："
        "哪些宝贝该换时段、竞品有什么变化。窗口打开时，结果行提醒上次运行（写明日期）发现的事，"
        "点“打开报告”看过报告后提醒不再出现。不开窗口：delist-planner watch --help。",
        "得分规则：宝贝在临近下架的几个小时里排名靠前，这时只有比它先下架的竞品排在它前面。所以每个"
        "时段的"
        "得分是本时段及前两小时的买家活跃度，除以这三小时内下架的竞品付款数占全周的比例加3/"
        "168；买家活跃度"
        "不到每小时平均一半的深夜时段不推荐。",
    };
    QStringList paragraphs;
    for (const char* paragraph : kParagraphs)
        paragraphs << U(paragraph);
    // Paragraphs are separated by a blank line; the label wraps them itself at the guide's width.
    return paragraphs.join(QStringLiteral("\n\n"));
}

}  // namespace dp::app
