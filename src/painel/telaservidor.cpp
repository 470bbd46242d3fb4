/*
 * Polls /servidor.php while the screen is visible and spreads each answer over the summary, the
 * cards, the detail tables and the access section. Requests are numbered by m_pedidos, and
 * aplicarResposta() lets an answer through only if none newer was applied, since answers may
 * arrive out of order. A save made in m_acesso returns the same kind of panel and goes through the
 * same gate. aplicar() then refreshes every section from that one object. Disk cards are created
 * and deleted to match the answer, while the CPU and memory cards are permanent.
 */
#include "painel/telaservidor.h"

#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "nucleo/avisodecarga.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"
#include "painel/acessoservidor.h"
#include "painel/cartaoservidor.h"
#include "painel/formatoservidor.h"

namespace zarn {

namespace {

// Três cartões por linha; CPU e memória ocupam as duas primeiras casas.
constexpr int COLUNAS_CARTOES = 3;
// Added to a disk's index to find its cell. Disk 0 becomes cell 2, row 0 column 2; disk 1 becomes
// cell 3, row 1 column 0.
constexpr int CASAS_FIXAS = 2;
// Um cartão por disco, até isto: milhares de cartões numa grade levavam
// minutos para montar e desmontar.
constexpr int MAX_CARTOES_DISCO = 200;
const QString COR_LIMITADO = QStringLiteral("#ca8a04");
const QString VERMELHO_ESCURO = QStringLiteral("#ef4444");
const QString VERMELHO_CLARO = QStringLiteral("#b91c1c");

// A missing or null field gives -1, which keeps "no reading" apart from a real 0%. A field that is
// present but not a number gives 0.
double percentualOuNada(const QJsonObject& o, const char* chave)
{
    const QJsonValue v = o.value(QLatin1String(chave));
    if (v.isNull() || v.isUndefined())
        return -1;
    return v.toDouble(0);
}

// Segundos inteiros; fração, texto ou ausência dão 0.
qint64 segundosInteiros(const QJsonValue& v)
{
    // The comparison with trunc() refuses fractions instead of rounding them: 3600 passes, 3600.5
    // gives 0. Text fails isDouble().
    const double d = v.toDouble(0);
    return v.isDouble() && d == std::trunc(d) ? lerInteiro64(v, 0) : 0;
}

QString decimal(double v, int casas)
{
    return QLocale().toString(v, 'f', casas);
}

}

// m_tabelas keeps a reference to m_tema, not a copy, so it sees a later theme without being told.
// The order of the calls on "pagina" is the order of the sections from top to bottom.
TelaServidor::TelaServidor(ClienteApi* api, QWidget* parent)
    : QWidget(parent), m_api(api), m_temporizador(new QTimer(this)), m_tabelas(m_tema)
{
    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(0, 0, 0, 0);
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    externo->addWidget(rolagem);

    auto* conteudo = new QWidget(rolagem);
    auto* pagina = new QVBoxLayout(conteudo);
    pagina->setContentsMargins(12, 12, 12, 12);
    pagina->setSpacing(12);
    m_acesso = new AcessoServidor(api, m_tema, this);
    montarTopo(pagina);
    m_tabelas.montar(pagina, conteudo);
    m_acesso->montarEnergia(pagina);
    m_acesso->montarCadastro(pagina);
    pagina->addStretch(1);
    rolagem->setWidget(conteudo);

    connect(m_acesso, &AcessoServidor::aviso, this, &TelaServidor::aviso);
    // Raising the counter gives this panel a number above every request already sent. If query 7
    // is in the air, the save takes 8, and the answer to 7 is dropped when it arrives.
    connect(m_acesso, &AcessoServidor::salvo, this, [this](const QJsonObject& painel) {
        // A resposta do salvamento é o estado mais novo: consultas já no ar ficam velhas.
        aplicarResposta(++m_pedidos, painel);
    });

    m_temporizador->setInterval(INTERVALO_MS);
    connect(m_temporizador, &QTimer::timeout, this, &TelaServidor::atualizar);
}

void TelaServidor::montarTopo(QVBoxLayout* pagina)
{
    m_resumo = new QLabel(tr("carregando…"), this);
    m_resumo->setObjectName(QStringLiteral("resumoServidor"));
    m_resumo->setWordWrap(true);
    // The summary is rich text, so whatever comes from the server must be escaped before it goes
    // in. The limited-mode label below is plain text and takes its message as it is.
    m_resumo->setTextFormat(Qt::RichText);
    m_avisoLimitado = new QLabel(this);
    m_avisoLimitado->setObjectName(QStringLiteral("avisoLimitado"));
    m_avisoLimitado->setWordWrap(true);
    m_avisoLimitado->setTextFormat(Qt::PlainText);
    m_avisoLimitado->hide();

    m_gradeCartoes = new QWidget(this);
    auto* grade = new QGridLayout(m_gradeCartoes);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setSpacing(10);
    m_cartaoCpu = new CartaoServidor(tr("CPU"), m_gradeCartoes);
    m_cartaoMemoria = new CartaoServidor(tr("Memória"), m_gradeCartoes);
    grade->addWidget(m_cartaoCpu, 0, 0);
    grade->addWidget(m_cartaoMemoria, 0, 1);

    pagina->addWidget(m_resumo);
    pagina->addWidget(m_avisoLimitado);
    pagina->addWidget(m_gradeCartoes);
}

void TelaServidor::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    // Asks at once, because the timer only fires after a full interval and the screen would show
    // old data until then.
    atualizar();
    m_temporizador->start();
}

void TelaServidor::hideEvent(QHideEvent* evento)
{
    // Stops the polling of a hidden screen. An answer already on its way is still applied.
    m_temporizador->stop();
    QWidget::hideEvent(evento);
}

void TelaServidor::atualizar()
{
    // The number is taken when sending and captured by the answer handler, so it reflects the
    // order of the requests and not that of the answers.
    const quint64 pedido = ++m_pedidos;
    const QString oQue = tr("consultar o servidor");
    m_api->buscarApp(QStringLiteral("/servidor.php"),
                     [this, pedido](const QJsonObject& resposta) {
                         if (!lerFlag(resposta.value(QLatin1String("ok")), false))
                             return;
                         aplicarResposta(pedido, lerObjeto(resposta.value(QLatin1String("painel"))));
                     },
                     oQue, this, [this, oQue](const QString& mensagem) {
                         // Sem nenhuma resposta ainda, o "carregando…" não fica: a falha toma o lugar.
                         if (m_comDados)
                             return;
                         const QString texto = AvisoDeCarga::textoDaFalha(oQue, mensagem);
                         // Escaped here because the label reads HTML; the tables receive the same
                         // text unescaped.
                         m_resumo->setText(texto.toHtmlEscaped());
                         m_tabelas.falhouSeEsperando(texto);
                     });
}

// If 5 is answered before 4, m_aplicado becomes 5 and the answer to 4 is ignored. m_aplicado only
// moves when an answer is applied, so a failed request never blocks an earlier one still on its
// way.
void TelaServidor::aplicarResposta(quint64 pedido, const QJsonObject& painel)
{
    if (pedido < m_aplicado)
        return;
    m_aplicado = pedido;
    aplicar(painel);
}

void TelaServidor::aplicar(const QJsonObject& painel)
{
    // From now on a failed query leaves the screen as it is, with the last data received.
    m_comDados = true;
    m_tabelas.prontas();
    const QJsonObject dados = lerObjeto(painel.value(QLatin1String("dados")));
    const QJsonObject identidade = lerObjeto(dados.value(QLatin1String("identidade")));
    const bool privilegiada = lerTexto(painel.value(QLatin1String("origem"))) == QLatin1String("SSH");
    // Reads an identity field and escapes it for the rich text summary.
    auto texto = [&identidade](const char* chave) {
        return lerTexto(identidade.value(QLatin1String(chave))).toHtmlEscaped();
    };

    const QString modelo = texto("cpu_modelo");
    // Without a CPU model the whole piece is dropped, core count and separator included.
    const QString processador =
        modelo.isEmpty()
            ? QString()
            : tr(" · %1 (%2 núcleos)").arg(modelo).arg(lerInteiro(identidade.value(QLatin1String("nucleos")), 0));
    const QJsonValue valorHost = identidade.value(QLatin1String("hostname"));
    const QString host = valorHost.isString() ? valorHost.toString() : QStringLiteral("?");
    // All the values go in through one arg() call, which replaces the markers in a single pass. A
    // "%1" inside a host name is therefore not taken for a marker.
    m_resumo->setText(tr("<b>%1</b> · %2 · kernel %3%4<br>Ligado há <b>%5</b> · dado de %6 (%7)")
                          .arg(host.toHtmlEscaped(), texto("sistema"), texto("kernel"), processador,
                               humanoDuracao(segundosInteiros(dados.value(QLatin1String("uptime_seg")))),
                               lerTexto(painel.value(QLatin1String("coletado_em"))).toHtmlEscaped(),
                               privilegiada ? tr("coleta privilegiada por SSH") : tr("leitura local, sem privilégio")));

    const QString aviso = lerTexto(painel.value(QLatin1String("aviso")));
    m_avisoLimitado->setText(aviso.isEmpty() ? QString() : tr("Modo limitado. %1").arg(aviso));
    m_avisoLimitado->setVisible(!aviso.isEmpty());

    aplicarCartoes(dados);
    m_tabelas.aplicarServicos(dados);
    m_tabelas.aplicarRede(dados);
    m_tabelas.aplicarSessoes(dados, privilegiada);
    m_tabelas.aplicarReinicios(dados);
    m_tabelas.aplicarProcessos(dados);
    m_tabelas.aplicarBanco(dados);
    m_tabelas.aplicarTemperatura(dados);
    m_acesso->aplicarCadastro(painel);
}

void TelaServidor::aplicarCartoes(const QJsonObject& dados)
{
    const QJsonObject cpu = lerObjeto(dados.value(QLatin1String("cpu")));
    const QJsonObject detalhe = lerObjeto(cpu.value(QLatin1String("detalhe")));
    const QJsonObject carga = lerObjeto(dados.value(QLatin1String("carga")));
    const QJsonObject memoria = lerObjeto(dados.value(QLatin1String("memoria")));

    const QString linhaDetalhe =
        detalhe.isEmpty() ? QString()
                          : tr("usuário %1 · sistema %2 · espera de disco %3")
                                .arg(humanoPercentual(detalhe.value(QLatin1String("usuario"))),
                                     humanoPercentual(detalhe.value(QLatin1String("sistema"))),
                                     humanoPercentual(detalhe.value(QLatin1String("espera_disco"))));
    // A missing, null or non-numeric field counts as 0.
    auto numero = [](const QJsonObject& o, const char* chave) { return o.value(QLatin1String(chave)).toDouble(0); };
    QString linhaCarga = tr("Carga: %1 / %2 / %3")
                             .arg(decimal(numero(carga, "1min"), 2), decimal(numero(carga, "5min"), 2),
                                  decimal(numero(carga, "15min"), 2));
    // Tested for presence, not for value: a load of 0 per core is still shown, and the piece is
    // left out only when the field is missing or null.
    const QJsonValue porNucleo = carga.value(QLatin1String("por_nucleo"));
    if (!porNucleo.isNull() && !porNucleo.isUndefined())
        linhaCarga += tr(" — %1 por núcleo").arg(decimal(porNucleo.toDouble(0), 2));
    m_cartaoCpu->definirValor(percentualOuNada(cpu, "total"), linhaDetalhe, linhaCarga);

    const QString linha1 = tr("%1 de %2 · disponível %3")
                               .arg(humanoTamanho(numero(memoria, "usada")), humanoTamanho(numero(memoria, "total")),
                                    humanoTamanho(numero(memoria, "disponivel")));
    // A swap total of 0, or none reported, reads as "sem swap".
    const QString linha2 = numero(memoria, "swap_total") > 0
                               ? tr("Cache %1 · swap %2 de %3")
                                     .arg(humanoTamanho(numero(memoria, "cache")),
                                          humanoTamanho(numero(memoria, "swap_usada")),
                                          humanoTamanho(numero(memoria, "swap_total")))
                               : tr("Cache %1 · sem swap").arg(humanoTamanho(numero(memoria, "cache")));
    m_cartaoMemoria->definirValor(percentualOuNada(memoria, "percentual"), linha1, linha2);

    const QList<QJsonObject> discos = lerObjetos(dados.value(QLatin1String("discos")), MAX_CARTOES_DISCO);
    // The cast relies on montarTopo() having given this widget a QGridLayout.
    auto* grade = static_cast<QGridLayout*>(m_gradeCartoes->layout());
    // Cards are reused between answers; only the difference is created or deleted. Going from 2
    // disks to 4 adds cards 2 and 3, at row 1, columns 1 and 2.
    while (m_cartoesDisco.size() < discos.size()) {
        const int n = int(m_cartoesDisco.size());
        auto* cartao = new CartaoServidor(tr("Disco"), m_gradeCartoes);
        // definirTema() only reaches cards that exist when it is called, so a new one takes the
        // current theme here.
        cartao->tema = m_tema;
        cartao->repintar();
        grade->addWidget(cartao, (n + CASAS_FIXAS) / COLUNAS_CARTOES, (n + CASAS_FIXAS) % COLUNAS_CARTOES);
        m_cartoesDisco.append(cartao);
    }
    // Removing from the end leaves the other cards in their cells, with no gap in the grid.
    // Deleting a widget also takes it out of its layout.
    while (m_cartoesDisco.size() > discos.size())
        delete m_cartoesDisco.takeLast();
    for (int i = 0; i < discos.size(); ++i) {
        const QJsonObject& d = discos.at(i);
        CartaoServidor* cartao = m_cartoesDisco.at(i);
        // A card belongs to a position in the list, not to a disk, so the title is set again with
        // the values each time.
        cartao->definirTitulo(tr("Disco %1").arg(lerTexto(d.value(QLatin1String("ponto")))));
        QString segunda = lerTexto(d.value(QLatin1String("dispositivo")));
        const QJsonValue inodes = d.value(QLatin1String("inodes_percentual"));
        if (!inodes.isNull() && !inodes.isUndefined())
            segunda += tr(" · inodes %1").arg(humanoPercentual(inodes));
        cartao->definirValor(percentualOuNada(d, "percentual"),
                             tr("%1 de %2 · livre %3")
                                 .arg(humanoTamanho(numero(d, "usado")), humanoTamanho(numero(d, "total")),
                                      humanoTamanho(numero(d, "livre"))),
                             segunda);
    }
}

void TelaServidor::definirTema(const Tema& tema)
{
    // Assigned first: new disk cards and the tables, through their reference, read m_tema at the
    // next answer.
    m_tema = tema;
    for (CartaoServidor* c : {m_cartaoCpu, m_cartaoMemoria}) {
        c->tema = tema;
        c->repintar();
    }
    for (CartaoServidor* c : std::as_const(m_cartoesDisco)) {
        c->tema = tema;
        c->repintar();
    }
    m_avisoLimitado->setStyleSheet(QStringLiteral("color: %1;").arg(COR_LIMITADO));
    m_acesso->avisoEnergia->setStyleSheet(QStringLiteral("color: %1;").arg(tema.erro.name()));
    const QString folha =
        QStringLiteral("QPushButton { background: %1; color: #ffffff; border: 1px solid %1;  border-radius: 8px; "
                       "padding: 7px 14px; font-weight: 600; }QPushButton:disabled { background: %2; color: %3; "
                       "border-color: %4;  font-weight: normal; }")
            .arg(tema.escuro ? VERMELHO_ESCURO : VERMELHO_CLARO, tema.cartao.name(),
                 corDeTextoDesabilitado(tema),
                 tema.borda.name());
    m_acesso->botaoReiniciar->setStyleSheet(folha);
    m_acesso->botaoDesligar->setStyleSheet(folha);
}

}
