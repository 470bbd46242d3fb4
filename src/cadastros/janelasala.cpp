/*
 * Builds a window around a plan of devices and fills it from one server answer. The constructor
 * lays out the widgets, colours them and asks for the room; the answer goes through aplicar, which
 * rewrites the titles, hands the parsed items to the plan and words the footer. From then on the
 * plan drives the traffic: a moved box is posted to the server, an opened one is passed on as a
 * signal. Answers are asynchronous, so both callbacks check that the window still exists.
 */
#include "cadastros/janelasala.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "nucleo/clienteapi.h"
#include "nucleo/leituras.h"

namespace zarn {

namespace {

using L = QLatin1String;

// Número da resposta; null e ausente valem 0.
double numero(const QJsonValue& v)
{
    return v.isDouble() ? v.toDouble() : 0;
}

}

// montar has to come first, because definirTema and the later answer use the widgets it creates
// without checking for null.
JanelaSala::JanelaSala(ClienteApi* api, int sala, const QString& nome, const Tema& tema, QWidget* parent)
    : QWidget(parent, Qt::Window), m_api(api), m_sala(sala), m_nome(nome), m_tema(tema)
{
    montar();
    definirTema(tema);
    carregar();
}

void JanelaSala::montar()
{
    setWindowTitle(tr("Sala: %1").arg(m_nome));
    resize(880, 560);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* caixa = new QVBoxLayout(this);
    m_titulo = new QLabel(tr("Sala: %1").arg(m_nome), this);
    // Plain text keeps a room name containing markup from being rendered as rich text.
    m_titulo->setTextFormat(Qt::PlainText);
    QFont f = m_titulo->font();
    f.setPointSizeF(f.pointSizeF() + 3);
    f.setWeight(QFont::Bold);
    m_titulo->setFont(f);
    caixa->addWidget(m_titulo);
    m_planta = new PlantaSala(this);
    caixa->addWidget(m_planta, 1);
    m_rodape = new QLabel(this);
    m_rodape->setObjectName(QStringLiteral("suave"));
    m_rodape->setWordWrap(true);
    m_rodape->setTextFormat(Qt::PlainText);
    caixa->addWidget(m_rodape);
    connect(m_planta, &PlantaSala::noMovido, this, &JanelaSala::salvarPosicao);
    connect(m_planta, &PlantaSala::noAberto, this, &JanelaSala::dispositivoAberto);
}

void JanelaSala::definirTema(const Tema& tema)
{
    m_tema = tema;
    setStyleSheet(QStringLiteral("QWidget { background: %1; color: %2; }").arg(tema.fundo.name(), tema.texto.name()));
    m_planta->definirTema(tema);
}

void JanelaSala::carregar()
{
    // Closing the window deletes it, so the callback holds a QPointer, which turns null then,
    // where a captured this would dangle.
    QPointer<JanelaSala> eu(this);
    m_api->buscarApp(
        QStringLiteral("/sala.php?sala=%1").arg(m_sala),
        [eu](const QJsonObject& r) {
            if (eu)
                eu->aplicar(r);
        },
        tr("carregar a planta da sala"));
}

QList<ItemPlanta> JanelaSala::lerItens(const QJsonObject& resposta, int* deFora)
{
    QList<ItemPlanta> itens;
    for (const QJsonObject& o : lerObjetos(resposta.value(L("dispositivos")), MAX_ITENS_PLANTA, deFora)) {
        ItemPlanta it;
        it.codigo = o.value(L("codigo")).toInt();
        it.nome = o.value(L("nome")).toString();
        it.tipo = o.value(L("tipo")).toString();
        it.tipo_rotulo = o.value(L("tipo_rotulo")).toString();
        it.endereco = o.value(L("endereco")).toString();
        // Anything but a JSON number becomes 0 here, even a numeric string such as "12".
        it.x = numero(o.value(L("x")));
        it.y = numero(o.value(L("y")));
        // Só o null explícito pede lugar automático; a chave ausente fica em 0.
        it.posicionado = !o.value(L("x")).isNull() && !o.value(L("y")).isNull();
        itens.append(it);
    }
    return itens;
}

void JanelaSala::aplicar(const QJsonObject& r)
{
    const QJsonObject sala = r.value(L("sala")).toObject();
    m_nome = sala.value(L("nome")).toString();
    setWindowTitle(tr("Sala: %1").arg(m_nome));
    // The three texts go in through a single arg call, so a "%2" inside a room name stays literal.
    m_titulo->setText(tr("Sala: %1 — %2 / %3")
                          .arg(m_nome, sala.value(L("empresa")).toString(), sala.value(L("cidade")).toString()));
    int deFora = 0;
    const QList<ItemPlanta> itens = lerItens(r, &deFora);
    const bool podeMover = r.value(L("pode_mover")).toBool();
    m_planta->definirItens(itens, podeMover);
    // The total counts what was left out too: 200 items drawn and 50 left out give 250 in the
    // footer.
    const qsizetype total = itens.size() + deFora;
    QString texto;
    // Not being allowed to see wins over being allowed to move, and a missing flag reads as false.
    if (!r.value(L("pode_ver")).toBool())
        texto = tr("Seu perfil não vê os dispositivos desta sala.");
    else if (podeMover)
        texto = tr("%1 dispositivo(s). Arraste para reposicionar (a posição é salva ao soltar) — esta "
                   "posição é da PLANTA, não do mapa. Duplo clique abre a ficha.")
                    .arg(total);
    else
        texto = tr("%1 dispositivo(s). Seu perfil não move a planta; duplo clique abre a ficha.").arg(total);
    if (deFora > 0)
        texto += QLatin1Char(' ') + tr("A planta mostra os primeiros %1; os outros %2 não cabem nela.")
                                        .arg(itens.size())
                                        .arg(deFora);
    m_rodape->setText(texto);
}

// Only success emits aviso, and the room is not loaded again after a save.
void JanelaSala::salvarPosicao(int codigo, int x, int y)
{
    QPointer<JanelaSala> eu(this);
    m_api->enviarApp(
        QStringLiteral("/sala_posicao_salvar.php"),
        QJsonObject{{"codigo", codigo}, {"sala", m_sala}, {"x", x}, {"y", y}},
        [eu](const QJsonObject&) {
            if (eu)
                emit eu->aviso(tr("Posição salva na planta da sala."));
        },
        tr("salvar a posição na planta"));
}

}
