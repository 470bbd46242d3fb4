/*
 * Fetches one link's traffic for a chosen period and shows it as two curves and a summary. A
 * preset or a pair of dates sets m_usarIntervalo, which recarregar reads to build the request.
 * Each request takes a new number from m_geracao, and a reply is used only while its number is
 * still the current one. A good reply goes through aoReceber to the chart and the summary, and a
 * failure writes its message to the summary instead. The widgets must exist before a theme is
 * applied or a request starts.
 */
#include "ficha/janelaconsumo.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "ficha/graficoserie.h"
#include "nucleo/auxiliares.h"
#include "nucleo/clienteapi.h"
#include "nucleo/temaatual.h"
#include "nucleo/leitores.h"
#include "nucleo/leituras.h"

namespace zarn {

namespace {

// Used when the period box yields no positive number of hours.
constexpr int HORAS_PADRAO = 8;
const QString FORMATO_DATA_PEDIDO = QStringLiteral("yyyy-MM-dd");
// Each colour serves both the curve and the bullet of its summary line, so the two match.
const QColor COR_ENTRADA(0x16, 0xa3, 0x4a);
const QColor COR_SAIDA(0xdc, 0x26, 0x26);

QString L(const char* s)
{
    return QString::fromLatin1(s);
}

// Uma linha do resumo: bolinha na cor, rótulo, total em negrito, média e pico.
QString linhaDeTotal(const QString& rotulo, const QColor& cor, const QJsonObject& sentido)
{
    // tr is borrowed from JanelaConsumo because a free function has no translation context of its
    // own.
    const QString mediaEPico = JanelaConsumo::tr("média %1 · pico %2")
                                   .arg(humanoBps(lerNumero(sentido.value(L("media_bps")), 0)),
                                        humanoBps(lerNumero(sentido.value(L("max_bps")), 0)));
    // The result is rich text, so the label and the translated part are escaped, while the markup
    // is written here. Passing all values to a single arg call replaces them in one pass, so a
    // percent sign inside a label is not taken for a placeholder.
    return QStringLiteral("<span style=\"color:%1\">●</span> %2: <b>%3</b> &nbsp;<span>%4</span>")
        .arg(cor.name(), rotulo.toHtmlEscaped(),
             JanelaConsumo::humanoBytes(lerNumero(sentido.value(L("total_bytes")), 0)), mediaEPico.toHtmlEscaped());
}

}

// The order matters: definirTema dereferences the chart that montar creates, and recarregar reads
// the period box and disables the refresh button.
JanelaConsumo::JanelaConsumo(ClienteApi* api, const Enlace& enlace, const QString& titulo, const Tema& tema,
                             QWidget* parent)
    : QDialog(parent), m_api(api), m_conexao(enlace.codigo), m_tema(tema)
{
    montar(titulo);
    definirTema(tema);
    recarregar();
}

void JanelaConsumo::montar(const QString& titulo)
{
    setWindowTitle(tr("Consumo — %1").arg(titulo));
    resize(860, 560);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(10);

    auto* cabecalho = new QLabel(titulo, this);
    // The title comes from the caller, so it is shown literally even if it contains markup.
    cabecalho->setTextFormat(Qt::PlainText);
    QFont f = cabecalho->font();
    f.setPixelSize(16);
    f.setWeight(QFont::DemiBold);
    cabecalho->setFont(f);
    v->addWidget(cabecalho);

    auto* linha = new QHBoxLayout;
    linha->setSpacing(8);
    m_comboPeriodo = new QComboBox(this);
    m_comboPeriodo->addItem(tr("Últimas 8h"), 8);
    m_comboPeriodo->addItem(tr("24h"), 24);
    m_comboPeriodo->addItem(tr("7 dias"), 168);
    m_comboPeriodo->addItem(tr("30 dias"), 720);
    m_comboPeriodo->setCurrentIndex(0);
    // Ligado só depois de escolher o primeiro: montar a janela não pede nada.
    connect(m_comboPeriodo, &QComboBox::currentIndexChanged, this, [this](int indice) {
        // Index -1 means nothing is selected, so it must not cancel a date range.
        if (indice < 0)
            return;
        m_usarIntervalo = false;
        recarregar();
    });
    linha->addWidget(m_comboPeriodo);
    linha->addSpacing(10);
    linha->addWidget(new QLabel(tr("De"), this));
    const QDate hoje = QDate::currentDate();
    m_dataDe = new QDateEdit(hoje.addDays(-7), this);
    m_dataAte = new QDateEdit(hoje, this);
    for (QDateEdit* d : {m_dataDe, m_dataAte}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    linha->addWidget(m_dataDe);
    linha->addWidget(new QLabel(tr("até"), this));
    linha->addWidget(m_dataAte);
    m_botaoAplicar = new QPushButton(tr("Aplicar"), this);
    m_botaoAplicar->setObjectName(QStringLiteral("primario"));
    // Inside a dialog, push buttons are auto-default, and Enter pressed in a date field could
    // trigger one of them.
    m_botaoAplicar->setAutoDefault(false);
    connect(m_botaoAplicar, &QPushButton::clicked, this, &JanelaConsumo::aplicarPeriodo);
    linha->addWidget(m_botaoAplicar);
    linha->addStretch();
    m_botaoAtualizar = new QPushButton(tr("Atualizar"), this);
    m_botaoAtualizar->setObjectName(QStringLiteral("botaoAtualizar"));
    m_botaoAtualizar->setAutoDefault(false);
    connect(m_botaoAtualizar, &QPushButton::clicked, this, &JanelaConsumo::recarregar);
    linha->addWidget(m_botaoAtualizar);
    v->addLayout(linha);

    m_rotuloResumo = new QLabel(tr("Carregando…"), this);
    m_rotuloResumo->setObjectName(QStringLiteral("resumo"));
    m_rotuloResumo->setWordWrap(true);
    // The summary carries spans and line breaks, so callers must escape outside text before
    // handing it over.
    m_rotuloResumo->setTextFormat(Qt::RichText);
    v->addWidget(m_rotuloResumo);

    m_grafico = new GraficoSerie(this);
    v->addWidget(m_grafico, 1);

    m_rotuloNota = new QLabel(tr("Verde = entrada, vermelho = saída. Janelas longas são agregadas por hora/dia."), this);
    m_rotuloNota->setObjectName(QStringLiteral("suave"));
    m_rotuloNota->setWordWrap(true);
    v->addWidget(m_rotuloNota);
}

// Can run again while the window is open. The stored copy is what mostrarResumo uses for the
// summary colour, so it must change together with the style sheet and the chart.
void JanelaConsumo::definirTema(const Tema& tema)
{
    m_tema = tema;
    // The placeholders are matched by number, not by position: %5 is the soft text colour although
    // it appears before %3. A new colour needs the next number and a matching argument at the end.
    setStyleSheet(QStringLiteral("QDialog { background: %1; } QLabel { color: %2; }QLabel#suave { color: %5; }"
                                 "QComboBox, QPushButton, QDateEdit { background: %3; color: %2; border: 1px solid "
                                 "%4;  border-radius: 6px; padding: 4px 10px; }"
                                 "QPushButton#primario { background: %6; color: %7; border-color: %6; }"
                                 "QPushButton:disabled { color: %5; }")
                      .arg(tema.fundo.name(), tema.texto.name(), tema.cartao.name(), tema.borda.name(),
                           tema.textoSuave.name(), tema.destaque.name(), tema.textoDestaque.name()));
    m_grafico->definirTema(tema);
}

// Serves the first load, a preset, a date range and the refresh button alike. The period is read
// from the widgets at the moment of the call, so a refresh repeats whichever mode is in force.
void JanelaConsumo::recarregar()
{
    m_botaoAtualizar->setEnabled(false);
    QString rota;
    if (m_usarIntervalo) {
        // The request has its own date format, independent of the day-first one shown in the
        // fields.
        rota = QStringLiteral("/consumo_dados.php?conexao=%1&de=%2&ate=%3")
                   .arg(QString::number(m_conexao), m_dataDe->date().toString(FORMATO_DATA_PEDIDO),
                        m_dataAte->date().toString(FORMATO_DATA_PEDIDO));
    } else {
        // With no selection currentData is invalid and toInt gives 0, which the next test turns
        // into 8 hours.
        int horas = m_comboPeriodo->currentData().toInt();
        if (horas < 1)
            horas = HORAS_PADRAO;
        rota = QStringLiteral("/consumo_dados.php?conexao=%1&horas=%2").arg(m_conexao).arg(horas);
    }
    // The callbacks capture this number by value. If 24h is request 2 and 7 days is request 3, a
    // late reply to 2 finds m_geracao at 3 and leaves the chart and the summary alone.
    const int geracao = ++m_geracao;
    mostrarResumo(tr("Carregando…"), true);
    // Sem curva à vista, o gráfico espera junto (e não diz "Sem dados").
    if (!m_grafico->temDados())
        m_grafico->aviso()->carregando();
    m_api->buscarApp(
        rota,
        [this, geracao](const QJsonObject& r) {
            if (geracao == m_geracao)
                aoReceber(r);
            else
                m_botaoAtualizar->setEnabled(true);
        },
        tr("carregar o consumo"), this,
        [this, geracao](const QString& erro) {
            m_botaoAtualizar->setEnabled(true);
            // O texto do servidor vai escapado: o resumo é rich text.
            if (geracao != m_geracao)
                return;
            mostrarResumo(tr("Não foi possível carregar o consumo: %1").arg(erro.toHtmlEscaped()));
            // The chart's notice receives the raw message, whereas the summary above needed the
            // escaped one.
            m_grafico->aviso()->falhouSeEsperando(tr("Não foi possível carregar o consumo: %1").arg(erro));
        });
}

void JanelaConsumo::aplicarPeriodo()
{
    QDate de = m_dataDe->date();
    QDate ate = m_dataAte->date();
    if (!de.isValid() || !ate.isValid()) {
        m_rotuloNota->setText(tr("Escolha as duas datas (De e até) para o período."));
        return;
    }
    // Reversed dates are accepted and put in order: 10 March to 1 March becomes 1 March to 10
    // March, and the fields are updated to show the range requested.
    if (de > ate) {
        std::swap(de, ate);
        const QSignalBlocker b1(m_dataDe);
        const QSignalBlocker b2(m_dataAte);
        m_dataDe->setDate(de);
        m_dataAte->setDate(ate);
    }
    // daysTo leaves out the first day, while the limit counts both ends. From 1 January to 31
    // December of a leap year it gives 365, which is 366 days and passes; one day more gives 366
    // and is refused.
    if (de.daysTo(ate) >= MAX_DIAS_INTERVALO) {
        mostrarResumo(tr("O período pode ter no máximo 366 dias."));
        return;
    }
    m_usarIntervalo = true;
    {
        // Clearing the box lets any preset, even the one used before, count as a change when
        // picked again. The blocker keeps the clearing itself from emitting a signal.
        const QSignalBlocker b(m_comboPeriodo);
        m_comboPeriodo->setCurrentIndex(-1);
    }
    recarregar();
}

void JanelaConsumo::mostrarResumo(const QString& texto, bool esperando)
{
    // Esperando, na cor neutra; o resto na cor do texto da janela.
    // Pela folha do tema em vigor: uma troca de tema no meio da espera chega nela.
    TemaAtual::estilizar(m_rotuloResumo, m_tema,
                         esperando ? TemaAtual::corDoTexto(PapelCor::Neutro) : TemaAtual::Folha());
    m_rotuloResumo->setText(texto);
}

void JanelaConsumo::aoReceber(const QJsonObject& resposta)
{
    m_botaoAtualizar->setEnabled(true);
    const QJsonObject series = lerObjeto(resposta.value(L("series")));
    // The chart is updated before the sample count is checked, so a reply for an empty period also
    // replaces the curves of the previous one.
    m_grafico->definirParDeSeries(
        lerSerieDePontos(lerArray(series.value(L("entrada"))), QStringLiteral("ENTRADA")), tr("Entrada"), COR_ENTRADA,
        lerSerieDePontos(lerArray(series.value(L("saida"))), QStringLiteral("SAIDA")), tr("Saída"), COR_SAIDA,
        tr("Consumo (bps) — entrada e saída"), GraficoSerie::BitsPorSegundo);
    const QJsonObject resumo = lerObjeto(resposta.value(L("resumo")));
    const qint64 amostras = lerInteiro64(resumo.value(L("amostras")), 0);
    // The sample count in the reply decides whether there is a summary, not the length of the
    // curves.
    if (amostras < 1) {
        mostrarResumo(tr("Sem dados nesse período. Assim que o Coletor registrar tráfego dessa interface, "
                                   "aparece aqui."));
        return;
    }
    const QJsonValue bucket = resposta.value(L("bucket"));
    // A missing or null value is shown as raw; anything else goes through lerChave.
    const QString agregacao = bucket.isUndefined() || bucket.isNull() ? QStringLiteral("raw") : lerChave(bucket);
    const QStringList linhas{
        linhaDeTotal(tr("Entrada (total)"), COR_ENTRADA, lerObjeto(resumo.value(L("entrada")))),
        linhaDeTotal(tr("Saída (total)"), COR_SAIDA, lerObjeto(resumo.value(L("saida")))),
        tr("%1 amostras · agregação: %2").arg(QString::number(amostras), agregacao).toHtmlEscaped(),
    };
    mostrarResumo(linhas.join(QStringLiteral("<br>")));
}

// Divides by 1000 until the value is below 1000 or the last unit is reached, then drops a zero
// decimal: 1234567 becomes 1.2 MB and 2000000 becomes 2 MB.
QString JanelaConsumo::humanoBytes(double bytes)
{
    static const char* const unidades[] = {"B", "kB", "MB", "GB", "TB"};
    // Não finito não é uma contagem: conta como nada.
    double v = std::isfinite(bytes) ? std::fabs(bytes) : 0;
    int i = 0;
    // The limit of 4 is the last index of the table, so larger values stay in TB: 5e15 gives 5000
    // TB.
    while (v >= 1000.0 && i < 4) {
        v /= 1000.0;
        ++i;
    }
    const double arred = std::round(v * 10.0) / 10.0;
    const double inteiro = std::round(arred);
    // One is added to both sides because qFuzzyCompare does not work when a value is zero.
    const QString numero = qFuzzyCompare(arred + 1, inteiro + 1) ? QString::number(inteiro, 'f', 0)
                                                                 : QString::number(arred, 'f', 1);
    return QStringLiteral("%1 %2").arg(numero, QLatin1String(unidades[i]));
}

}
