/*
 * Shows the panel as a vertical stack of titles, texts and cards, rebuilt from the server's answer
 * on each refresh. atualizar() fetches the panel and pintarVigia() redraws it; for an
 * administrator a second request follows, and pintarPoliticas() replaces only the policies section
 * at the bottom. Decisions on proposals and changes to policies are posted to the server, and a
 * success refreshes everything instead of editing a card in place. The layout m_conteudo
 * permanently ends in a stretch, which the inserting and clearing code counts on.
 */
#include "administracao/telavigia.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "administracao/dialogopolitica.h"
#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"
#include "nucleo/temaatual.h"
#include "nucleo/textopuro.h"

namespace zarn {

namespace {

constexpr int MARGEM = 10;
// Used when the server's interval is missing or is not a positive whole number.
constexpr int INTERVALO_PADRAO_MIN = 5;
constexpr double AUMENTO_TITULO = 1.5;
// One route serves for reading, saving and deleting policies; a delete is a post whose body
// carries "excluir" set to 1.
const QString ROTA_POLITICAS = QStringLiteral("/politicas_ia.php");
// Name of the property that marks the title of the policies section. Both places that create that
// title set it, and pintarPoliticas() clears from the bottom up to it.
const char* const MARCA_POLITICAS = "titulo_politicas";

// Object names that tie widgets to the selectors in folhaDoCartao(). A frame or button row without
// its name falls back to the look of the screen's sheet.
const QString CARTAO = QStringLiteral("cartaoVigia");
const QString LINHA_DO_CARTAO = QStringLiteral("linhaCartaoVigia");

// O cartão sobre a cor de cartão do tema; o que vai dentro fica sem fundo
// próprio, senão cada linha pintaria uma faixa com o fundo da tela.
QString folhaDoCartao(const Tema& t)
{
    return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }"
                          "QFrame#%1 QLabel, QWidget#%4 { background: transparent; }")
        .arg(CARTAO, t.cartao.name(), t.borda.name(), LINHA_DO_CARTAO);
}

// A missing key and a value that is not a string both give an empty text: for {"acao": 7} the
// result is "", not "7". Numbers have to be read another way, as pintarPoliticas() does with
// "limiar".
QString campo(const QJsonObject& o, const char* chave)
{
    return o.value(QLatin1String(chave)).toString();
}

// Uma seção mostra no máximo isto de cartões (lerObjetos); o que sobra vira
// uma linha com a conta.
constexpr int MAX_CARTOES_POR_SECAO = 200;

// With 230 objects under the key, 200 are returned for drawing and deFora receives 30, which the
// caller passes to inserirDeFora().
QList<QJsonObject> cartoes(const QJsonObject& resposta, const char* chave, int& deFora)
{
    return lerObjetos(resposta.value(QLatin1String(chave)), MAX_CARTOES_POR_SECAO, &deFora);
}

// Um bloco tirado do painel some já: até o deleteLater correr ele seguiria
// visível na última posição, por cima do que entrou no lugar.
void descartar(QWidget* w)
{
    w->hide();
    w->deleteLater();
}

}

// Whether the user is an administrator is read once and holds for the life of the screen. montar()
// has to come before atualizar(), which writes at once to the notice label created there.
TelaVigia::TelaVigia(ClienteApi* api, const Tema& tema, QWidget* parent)
    : QWidget(parent), m_api(api), m_tema(tema),
      m_ehAdministrador(api->sessao().ehAdministrador())
{
    // A tela recebe só uma cópia do tema: sem isto ela ficaria no de quando nasceu.
    TemaAtual::acompanhar(this, &m_tema);
    montar();
    atualizar();
}

void TelaVigia::montar()
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(MARGEM, MARGEM, MARGEM, MARGEM);
    auto* topo = new QHBoxLayout;
    m_rotuloAviso = new QLabel(this);
    m_rotuloAviso->setWordWrap(true);
    m_rotuloAviso->setTextFormat(Qt::PlainText);
    TemaAtual::estilizar(m_rotuloAviso, m_tema, TemaAtual::corDoTexto(PapelCor::TextoSuave));
    topo->addWidget(m_rotuloAviso, 1);
    m_botaoAtualizar = new QPushButton(tr("Atualizar"), this);
    connect(m_botaoAtualizar, &QPushButton::clicked, this, &TelaVigia::atualizar);
    topo->addWidget(m_botaoAtualizar, 0);
    l->addLayout(topo);
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    // O conteúdo quebra as linhas na largura da página: rolar para o lado não mostra nada.
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto* miolo = new QWidget(rolagem);
    m_conteudo = new QVBoxLayout(miolo);
    m_conteudo->setContentsMargins(0, 0, 0, 0);
    // The permanent last item: it pushes the blocks to the top, and inserir() and both clearing
    // loops assume it is there.
    m_conteudo->addStretch(1);
    rolagem->setWidget(miolo);
    l->addWidget(rolagem, 1);
}

// The style is reset first because mostrarAviso() may have left the label bold and coloured. The
// old blocks stay in place until an answer arrives, so a failed refresh changes only the notice.
void TelaVigia::atualizar()
{
    TemaAtual::estilizar(m_rotuloAviso, m_tema, TemaAtual::corDoTexto(PapelCor::TextoSuave));
    m_rotuloAviso->setText(tr("Lendo o painel…"));
    m_api->buscarApp(QStringLiteral("/vigia.php"),
                     [this](const QJsonObject& r) {
                         pintarVigia(r);
                         // Asked for only after pintarVigia() has laid down the marked title and
                         // its placeholder, which pintarPoliticas() looks for and replaces.
                         if (m_ehAdministrador)
                             carregarPoliticas();
                     },
                     tr("lendo o painel do Vigia"), this, [this](const QString& m) { mostrarAviso(m, false); });
}

// The style is handed over as a function of the theme, not as a finished string, so that its
// colour can be worked out for another theme. ok is captured by value because the function may run
// after this call has returned.
void TelaVigia::mostrarAviso(const QString& texto, bool ok)
{
    TemaAtual::estilizar(m_rotuloAviso, m_tema, [ok](const Tema& t) {
        return QStringLiteral("color: %1; font-weight: 600;").arg((ok ? t.sucesso : t.erro).name());
    });
    m_rotuloAviso->setText(texto);
}

// A failure does not refresh, so the proposal and its two buttons stay on screen and the decision
// can be tried again.
void TelaVigia::decidirProposta(int codigo, const QString& decisao)
{
    m_api->enviarApp(
        QStringLiteral("/vigia_proposta.php"),
        QJsonObject{{QStringLiteral("codigo"), codigo}, {QStringLiteral("decisao"), decisao}},
        [this](const QJsonObject&) {
            mostrarAviso(tr("Proposta decidida."), true);
            atualizar();
        },
        tr("decidir a proposta"), this, [this](const QString& m) { mostrarAviso(m, false); });
}

// Inserts just before the stretch. With three blocks and the stretch, count() is 4 and the new
// block goes to index 3, which leaves the stretch last.
void TelaVigia::inserir(QWidget* w)
{
    m_conteudo->insertWidget(m_conteudo->count() - 1, w);
}

void TelaVigia::inserirDeFora(int deFora)
{
    if (deFora > 0)
        inserir(texto(tr("… e mais %1 que não cabem nesta lista.").arg(deFora)));
}

// The size is relative to the label's own font, so titles follow the application font: 9 points
// become 10.5.
QLabel* TelaVigia::tituloSecao(const QString& t)
{
    auto* l = new QLabel(t, this);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setWeight(QFont::Bold);
    f.setPointSizeF(f.pointSizeF() + AUMENTO_TITULO);
    l->setFont(f);
    return l;
}

// An empty estilo sets no sheet on the label, which then takes its colour from the screen's sheet.
QLabel* TelaVigia::texto(const QString& t, const QString& estilo)
{
    // Tudo que vem do servidor é texto puro.
    auto* l = new QLabel(t, this);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    if (!estilo.isEmpty())
        l->setStyleSheet(estilo);
    return l;
}

// Callers create the widgets with this screen as parent. Moving them into the frame makes the
// frame their owner, so discarding a card also removes its labels and buttons.
QWidget* TelaVigia::montarCartao(const QList<QWidget*>& widgets)
{
    // A borda é só do cartão: um seletor geral a passaria a cada rótulo de dentro.
    auto* c = new QFrame(this);
    c->setObjectName(CARTAO);
    TemaAtual::estilizar(c, m_tema, folhaDoCartao);
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(10, 8, 10, 8);
    for (QWidget* w : widgets) {
        w->setParent(c);
        l->addWidget(w);
    }
    return c;
}

// Draws the sections from top to bottom in the order of the calls. An empty list still gets its
// title and a sentence saying so; the daily summary is the exception and is left out whole when
// the server sends none.
void TelaVigia::pintarVigia(const QJsonObject& resposta)
{
    // Stops at one item so that the stretch survives. takeAt() hands over only the layout item,
    // which is deleted here; the widget is a separate object and goes through descartar().
    while (m_conteudo->count() > 1) {
        QLayoutItem* item = m_conteudo->takeAt(0);
        if (QWidget* w = item->widget())
            descartar(w);
        delete item;
    }

    const QJsonObject config = resposta.value(QStringLiteral("configuracoes")).toObject();
    QString resumo;
    if (config.isEmpty()) {
        resumo = tr("O vigia ainda não está disponível neste servidor (falta a atualização do banco).");
    } else if (!config.value(QStringLiteral("ativo")).toBool(false)) {
        resumo = tr("O vigia está DESLIGADO nas Configurações.");
    } else {
        // Só um inteiro positivo é um intervalo; fração, zero, negativo ou outro tipo dão o padrão.
        int minutos = lerInteiro(config.value(QStringLiteral("intervalo_min")), INTERVALO_PADRAO_MIN);
        if (minutos < 1)
            minutos = INTERVALO_PADRAO_MIN;
        const bool agir = config.value(QStringLiteral("pode_agir")).toBool(false);
        const bool reiniciar = config.value(QStringLiteral("pode_reiniciar")).toBool(false);
        // pode_agir is decided first: when it is false the text says observation only, even if
        // pode_reiniciar is true.
        resumo = tr("O vigia analisa o parque a cada %1 minutos e a IA escreve o diagnóstico dos problemas. ")
                     .arg(minutos)
               + (!agir       ? tr("A IA está em modo SÓ OBSERVAÇÃO (não executa nada).")
                  : reiniciar ? tr("A IA pode agir pelas políticas, inclusive reiniciar equipamentos.")
                              : tr("A IA pode agir pelas políticas (sem reiniciar)."));
    }
    // Sem cor própria: a do texto vem da folha da tela e acompanha a troca de tema.
    inserir(texto(resumo));

    const QJsonObject relatorio = resposta.value(QStringLiteral("relatorio")).toObject();
    if (!relatorio.isEmpty()) {
        inserir(tituloSecao(tr("Resumo do dia %1").arg(campo(relatorio, "periodo_em"))));
        inserir(montarCartao({texto(campo(relatorio, "texto")),
                              texto(tr("Escrito pela IA em %1").arg(campo(relatorio, "gerado_em")))}));
    }

    inserir(tituloSecao(tr("Diagnósticos em aberto")));
    // One counter serves the three lists below. Each inserirDeFora() must therefore run before the
    // next cartoes() call, or it would announce the surplus of another list.
    int deFora = 0;
    const QList<QJsonObject> abertos = cartoes(resposta, "abertos", deFora);
    if (abertos.isEmpty())
        inserir(texto(tr("Nenhuma anomalia em aberto — o parque está quieto.")));
    for (const QJsonObject& a : abertos) {
        inserir(montarCartao({texto(QStringLiteral("%1 — %2 · %3")
                                        .arg(campo(a, "nome_dispositivo"), campo(a, "tipo_rotulo"),
                                             campo(a, "severidade_rotulo")),
                                    QStringLiteral("font-weight: 600;")),
                              texto(campo(a, "diagnostico")), texto(tr("Desde %1").arg(campo(a, "aberto_em")))}));
    }
    inserirDeFora(deFora);

    // Other profiles do not see this section, even if the response carries proposals.
    if (m_ehAdministrador) {
        inserir(tituloSecao(tr("Propostas da IA (ajustes do monitoramento)")));
        const QList<QJsonObject> propostas = cartoes(resposta, "propostas", deFora);
        if (propostas.isEmpty())
            inserir(texto(tr("Nenhuma proposta em aberto.")));
        for (const QJsonObject& p : propostas) {
            // The buttons capture this number by value, since a click comes long after the loop
            // variable p is gone.
            const int codigo = p.value(QStringLiteral("codigo")).toInt();
            auto* linha = new QWidget(this);
            // The name makes the row transparent inside the card through the card's own sheet.
            linha->setObjectName(LINHA_DO_CARTAO);
            auto* botoes = new QHBoxLayout(linha);
            botoes->setContentsMargins(0, 0, 0, 0);
            auto* aprovar = new QPushButton(tr("Aprovar"), linha);
            auto* recusar = new QPushButton(tr("Recusar"), linha);
            connect(aprovar, &QPushButton::clicked, this,
                    [this, codigo] { decidirProposta(codigo, QStringLiteral("aprovar")); });
            connect(recusar, &QPushButton::clicked, this,
                    [this, codigo] { decidirProposta(codigo, QStringLiteral("recusar")); });
            botoes->addWidget(aprovar);
            botoes->addWidget(recusar);
            botoes->addStretch();
            inserir(montarCartao({texto(tr("%1 — intervalo de %2s → %3s")
                                            .arg(campo(p, "nome_dispositivo"), campo(p, "atual"),
                                                 campo(p, "proposto"))),
                                  texto(campo(p, "justificativa")), linha}));
        }
        inserirDeFora(deFora);
    }

    inserir(tituloSecao(tr("Diário da IA (o que as políticas fizeram)")));
    const QList<QJsonObject> diario = cartoes(resposta, "diario", deFora);
    if (diario.isEmpty())
        inserir(texto(tr("Ainda nada — as ações das políticas entram aqui.")));
    for (const QJsonObject& d : diario) {
        // When there is a detail it is joined to the condition with a dash, "condition — detail";
        // when it is empty the condition stands alone, without a trailing dash.
        const QString detalhe = campo(d, "detalhe");
        inserir(montarCartao(
            {texto(QStringLiteral("%1 — %2 · %3")
                       .arg(campo(d, "nome_dispositivo"), campo(d, "acao"), campo(d, "resultado")),
                   QStringLiteral("font-weight: 600;")),
             texto(detalhe.isEmpty() ? campo(d, "condicao") : campo(d, "condicao") + QStringLiteral(" — ") + detalhe),
             texto(campo(d, "criada_em"))}));
    }
    inserirDeFora(deFora);
    if (m_ehAdministrador) {
        // This section has to stay the last one. pintarPoliticas() removes everything from the
        // bottom up to this title, so a section inserted below it would vanish when the policies
        // arrive.
        QLabel* titulo = tituloSecao(tr("Políticas — o que a IA pode fazer sozinha"));
        titulo->setProperty(MARCA_POLITICAS, true);
        inserir(titulo);
        inserir(texto(tr("Carregando as políticas…")));
    }
    // For an administrator this shows before the policies have arrived; if that second request
    // fails, its error replaces this text.
    mostrarAviso(tr("Painel atualizado."), true);
}

void TelaVigia::carregarPoliticas()
{
    m_api->buscarApp(ROTA_POLITICAS, [this](const QJsonObject& r) { pintarPoliticas(r); }, tr("lendo as políticas"),
                     this, [this](const QString& m) { mostrarAviso(m, false); });
}

void TelaVigia::pintarPoliticas(const QJsonObject& resposta)
{
    // Tira de baixo para cima até o título marcado: a seção anterior (ou o
    // lugar reservado) sai, o resto do painel fica.
    while (m_conteudo->count() > 1) {
        // count() - 2 is the last block above the stretch. With two blocks, the title, the
        // placeholder and the stretch, count() is 5: index 3 (placeholder) goes first, then index
        // 2 (title), and the loop ends with the two blocks untouched. Without a marked title the
        // loop would empty the whole panel.
        QLayoutItem* item = m_conteudo->takeAt(m_conteudo->count() - 2);
        QWidget* w = item->widget();
        const bool marca = w && w->property(MARCA_POLITICAS).toBool();
        if (w)
            descartar(w);
        delete item;
        if (marca)
            break;
    }
    QLabel* titulo = tituloSecao(tr("Políticas — o que a IA pode fazer sozinha"));
    // The new title has to carry the mark too. When two refreshes overlap, a second policies
    // answer can arrive with no pintarVigia() in between, and it must find where this section
    // begins.
    titulo->setProperty(MARCA_POLITICAS, true);
    inserir(titulo);
    const QJsonObject catalogos = resposta.value(QStringLiteral("catalogos")).toObject();
    int deFora = 0;
    const QList<QJsonObject> politicas = cartoes(resposta, "politicas", deFora);
    if (politicas.isEmpty())
        inserir(texto(tr("Nenhuma política ainda — a IA está só observando.")));
    for (const QJsonObject& p : politicas) {
        const QString parametro = campo(p, "parametro");
        const QJsonValue limiar = p.value(QStringLiteral("limiar"));
        // The threshold may come as a number or as text, and campo() would turn a number into an
        // empty string. A JSON 90 is shown as "90" and 90.5 as "90.5".
        const QString limiarTexto = limiar.isDouble() ? QString::number(limiar.toDouble()) : limiar.toString();
        // All values go into one arg() call, which replaces the markers in a single pass. A unit
        // of "%" or a name containing "%5" is thus shown as it is and not taken for a marker.
        // Without a parameter %6 is empty and the sentence ends at the action.
        const QString linha = tr("%1 — se %2 (%3 %4) → %5%6")
                                  .arg(campo(p, "nome_dispositivo"), campo(p, "condicao_rotulo"), limiarTexto,
                                       campo(p, "unidade"), campo(p, "acao_rotulo"),
                                       parametro.isEmpty() ? QString() : QStringLiteral(" → ") + parametro);
        auto* botoes = new QWidget(this);
        botoes->setObjectName(LINHA_DO_CARTAO);
        auto* l = new QHBoxLayout(botoes);
        l->setContentsMargins(0, 0, 0, 0);
        auto* editar = new QPushButton(tr("Editar"), botoes);
        auto* excluir = new QPushButton(tr("Excluir"), botoes);
        const int codigo = p.value(QStringLiteral("codigo")).toInt();
        const QString nome = campo(p, "condicao_rotulo");
        // The policy and the catalogues are captured by value: both are local to this method, and
        // the click happens after it has returned.
        connect(editar, &QPushButton::clicked, this, [this, p, catalogos] { abrirDialogoPolitica(p, catalogos); });
        connect(excluir, &QPushButton::clicked, this, [this, codigo, nome] { excluirPolitica(codigo, nome); });
        l->addWidget(editar);
        l->addWidget(excluir);
        l->addStretch();
        inserir(montarCartao({texto(linha),
                              texto(p.value(QStringLiteral("ativo")).toBool(false) ? tr("Ativa") : tr("Desligada")),
                              botoes}));
    }
    inserirDeFora(deFora);
    // This row stands outside a card, so it does not get the LINHA_DO_CARTAO name, whose rule
    // applies only under a card's sheet.
    auto* linhaNova = new QWidget(this);
    auto* l = new QHBoxLayout(linhaNova);
    l->setContentsMargins(0, 0, 0, 0);
    auto* nova = new QPushButton(tr("➕ Nova política"), linhaNova);
    // An empty object takes the place of an existing policy here; the dialog gets the same
    // catalogues as when editing.
    connect(nova, &QPushButton::clicked, this, [this, catalogos] { abrirDialogoPolitica({}, catalogos); });
    l->addWidget(nova);
    l->addStretch();
    inserir(linhaNova);
}

// exec() keeps processing events, so the answer to a save can arrive while the dialog is open. The
// dialog is passed along with the request so that the answer can accept it or show the error in
// it.
void TelaVigia::abrirDialogoPolitica(const QJsonObject& politica, const QJsonObject& catalogos)
{
    auto* d = new DialogoPolitica(politica, catalogos, m_tema, this);
    connect(d, &DialogoPolitica::salvar, this, [this, d](const QJsonObject& corpo) { salvarPolitica(corpo, d); });
    d->exec();
    d->deleteLater();
}

void TelaVigia::salvarPolitica(const QJsonObject& corpo, DialogoPolitica* dialogo)
{
    // The user may close the dialog before the answer comes, and abrirDialogoPolitica() then
    // deletes it. The QPointer becomes null at that point, and both callbacks test it before
    // touching the dialog.
    QPointer<DialogoPolitica> d(dialogo);
    m_api->enviarApp(
        ROTA_POLITICAS, corpo,
        [this, d](const QJsonObject&) {
            if (d)
                d->accept();
            mostrarAviso(tr("Política salva."), true);
            atualizar();
        },
        tr("salvar a política"), this,
        [this, d](const QString& m) {
            // A failure does not accept the dialog here; the message goes to it and also to the
            // notice on the screen, which is what remains if the dialog is already gone.
            if (d)
                d->mostrarErro(m);
            mostrarAviso(m, false);
        });
}

// nome serves only for the question; the server is told which policy to delete by codigo alone.
// Nothing is sent unless the question is confirmed, and the card disappears only through the
// refresh after a success.
void TelaVigia::excluirPolitica(int codigo, const QString& nome)
{
    // O nome vem do servidor: texto puro.
    if (!perguntarEmTextoPuro(this, tr("Excluir política"), tr("Excluir a política \"%1\"?").arg(nome)))
        return;
    m_api->enviarApp(
        ROTA_POLITICAS, QJsonObject{{QStringLiteral("codigo"), codigo}, {QStringLiteral("excluir"), 1}},
        [this](const QJsonObject&) {
            mostrarAviso(tr("Política excluída."), true);
            atualizar();
        },
        tr("excluir a política"), this, [this](const QString& m) { mostrarAviso(m, false); });
}

}
