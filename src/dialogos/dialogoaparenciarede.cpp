/*
 * Edits the look of one network while rede, the stored one, stays unchanged. montar fills the
 * controls from rede. A change in one of them goes through emitirPrevia, which builds a whole No
 * in comoFicaria and sends it out as previa. confirmar posts the same choices to the server, while
 * reject sends the original rede as a last preview. Preview and save both take the size from
 * tamanhoEmVigor, so they agree on it.
 */
#include "dialogos/dialogoaparenciarede.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "dialogos/dialogoaparenciano.h"
#include "dialogos/estilodialogo.h"
#include "mapa/formasrede.h"
#include "nucleo/clienteapi.h"

namespace zarn {

namespace {

// A altura da rede segue a largura (100/160).
QSize tamanhoDaEscala(int v)
{
    // Maps 0 to 100 linearly onto widths from 120 to 440, clamping what falls outside: 25 gives
    // 120 + 80 = 200 wide and 200 * 0.625 = 125 high. montar holds the inverse of this formula, so
    // the two must change together.
    const int w = arredondar(120 + 320 * std::clamp(v, 0, 100) / 100.0);
    return QSize(w, arredondar(w * 0.625));
}

}

DialogoAparenciaRede::DialogoAparenciaRede(ClienteApi* api_, const No& rede_, const Tema& tema_, QWidget* parent)
    : QDialog(parent), api(api_), rede(rede_), tema(tema_)
{
    montar();
    setStyleSheet(folhaDeEstiloDialogo(tema));
}

QPixmap DialogoAparenciaRede::miniatura(const QString& glifo)
{
    QPixmap pm(64, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(59, 130, 246));
    p.drawPath(caminhoRede(QRectF(1, 1, 62, 38)));
    if (glifo != QLatin1String("NENHUM"))
        pintarGlifo(p, 32, 20, 12, glifo);
    // Painting has to end before the pixmap is handed back, because p would otherwise still be
    // active on it at the return.
    p.end();
    return pm;
}

void DialogoAparenciaRede::montar()
{
    setWindowTitle(tr("Propriedades — %1").arg(rede.nome));
    setModal(true);
    setMinimumWidth(460);
    const Catalogos& cat = api->catalogos();

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(16, 14, 16, 14);
    coluna->setSpacing(8);

    auto* tipo = rotuloTexto(tr("Rede"), this);
    tipo->setObjectName(QStringLiteral("suave"));
    coluna->addWidget(tipo);

    coluna->addWidget(rotuloTexto(tr("Nome"), this));
    campoNome = new QLineEdit(rede.nome, this);
    campoNome->setMaxLength(80);
    coluna->addWidget(campoNome);

    // Inverse of tamanhoDaEscala: a width of 280 gives (280 - 120) / 320 * 100 = 50, and 500 is
    // held at 100. Without a stored width the slider starts near 12.5, which stands for about 160
    // wide.
    const int inicial =
        rede.larg > 0 ? std::clamp(arredondar((rede.larg - 120) / 320.0 * 100), 0, 100) : arredondar(12.5);
    barraDeTamanho(this, coluna, inicial, barraTamanho, rotuloTamanho, [this]() {
        // Set nowhere else and not cleared again: from here on tamanhoEmVigor follows the slider,
        // even if it returns to where it started.
        barraMexida = true;
        emitirPrevia();
    });

    coluna->addWidget(rotuloTexto(tr("Cor (Auto = pelo status)"), this));
    corEscolhida = textoDaCor(rede.cor);
    QStringList cores = cat.cores_mapa;
    // The empty string stands for the automatic colour. It goes into a copy of the list, so the
    // catalogue stays as it is.
    cores.prepend(QString());
    coluna->addWidget(gradeDeCores(this, cores, tr("Cor automática pelo status agregado da rede"), tema, botoesCor,
                                   [this](const QString& cor) {
                                       corEscolhida = cor;
                                       marcarBotoesDeCor(botoesCor, corEscolhida);
                                       emitirPrevia();
                                   }));
    marcarBotoesDeCor(botoesCor, corEscolhida);

    coluna->addWidget(rotuloTexto(tr("Imagem de fundo"), this));
    // A network without a glyph starts on HUB, and that value goes into previews and the save even
    // if no glyph is clicked.
    glifoEscolhido = rede.glifo.isEmpty() ? QStringLiteral("HUB") : rede.glifo;
    auto* grade = new QWidget(this);
    auto* g = new QGridLayout(grade);
    g->setContentsMargins(2, 2, 2, 2);
    g->setSpacing(8);
    const QString estilo = QStringLiteral("QToolButton { border: 2px solid %1; border-radius: 10px; padding: 4px; }"
                                          "QToolButton:checked { border-color: %2; }")
                               .arg(tema.borda.name(), tema.destaque.name());
    int n = 0;
    for (const auto& [rotuloGlifo, valor] : cat.glifos_rede) {
        auto* b = new QToolButton(grade);
        b->setCheckable(true);
        b->setAutoExclusive(false);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setProperty("glifo", valor);
        b->setIcon(QIcon(miniatura(valor)));
        b->setIconSize(QSize(64, 40));
        b->setText(rotuloGlifo);
        b->setStyleSheet(estilo);
        // valor refers to an entry of the catalogue, so the lambda takes its own copy of the text
        // for later clicks.
        connect(b, &QToolButton::clicked, this, [this, valor = valor]() {
            glifoEscolhido = valor;
            sincronizarGlifo();
            emitirPrevia();
        });
        g->addWidget(b, n / 4, n % 4);
        botoesGlifo.append(b);
        ++n;
    }
    coluna->addWidget(grade);
    sincronizarGlifo();
    if (cat.glifos_rede.isEmpty()) {
        auto* falta = rotuloTexto(tr("(as imagens de fundo ainda não chegaram do servidor)"), this);
        falta->setObjectName(QStringLiteral("suave"));
        coluna->addWidget(falta);
    }

    rotuloErro = rotuloDeErro(this);
    coluna->addWidget(rotuloErro);
    botaoSalvar = linhaCancelarSalvar(this, coluna);
    connect(botaoSalvar, &QPushButton::clicked, this, &DialogoAparenciaRede::confirmar);

    connect(campoNome, &QLineEdit::textChanged, this, &DialogoAparenciaRede::emitirPrevia);
}

void DialogoAparenciaRede::sincronizarGlifo()
{
    marcarPorPropriedade(botoesGlifo, "glifo", glifoEscolhido);
}

void DialogoAparenciaRede::emitirPrevia()
{
    emit previa(comoFicaria());
}

QSize DialogoAparenciaRede::tamanhoEmVigor() const
{
    // Sem mexer na barra fica o tamanho gravado, mesmo fora da proporção;
    // sem tamanho gravado (0) vale o da barra.
    if (!barraMexida && rede.larg > 0 && rede.alt > 0)
        return QSize(rede.larg, rede.alt);
    return tamanhoDaEscala(barraTamanho->value());
}

No DialogoAparenciaRede::comoFicaria() const
{
    // Starting from the whole rede keeps the fields this dialog doesn't edit. The name goes in as
    // typed, outer spaces included; confirmar trims it.
    No n = rede;
    n.nome = campoNome->text();
    const QSize t = tamanhoEmVigor();
    n.larg = t.width();
    n.alt = t.height();
    n.cor = corEscolhida.isEmpty() ? QColor() : QColor(corEscolhida);
    n.glifo = glifoEscolhido;
    return n;
}

void DialogoAparenciaRede::confirmar()
{
    const QString nome = campoNome->text().trimmed();
    if (nome.isEmpty()) {
        exibirErro(rotuloErro, tr("Informe o nome da rede."), tema);
        return;
    }
    botaoSalvar->setEnabled(false);
    exibirAndamento(rotuloErro, tr("Salvando…"));
    renovarContexto(contextoSalvar, this);

    const QSize t = tamanhoEmVigor();
    const QJsonObject corpo{{QStringLiteral("codigo"), rede.codigo},    {QStringLiteral("nome"), nome},
                            {QStringLiteral("cor"), corEscolhida},       {QStringLiteral("larg"), t.width()},
                            {QStringLiteral("alt"), t.height()},         {QStringLiteral("glifo"), glifoEscolhido}};
    const RetornoApi retorno =
        retornoDoSalvar(this, contextoSalvar, rotuloErro, botaoSalvar, tema, [this]() { emit gravou(); });
    // The reply body isn't needed, so the lambda drops it. It holds a copy of retorno.sucesso
    // because retorno itself is gone once this method returns.
    api->enviarApp(QStringLiteral("/rede_aparencia_salvar.php"), corpo,
                   [sucesso = retorno.sucesso](const QJsonObject&) { sucesso(); },
                   tr("salvar as propriedades da rede"), contextoSalvar, retorno.erro);
}

// Qt routes Escape and the window's close button here too, so those exits undo the preview as
// well.
void DialogoAparenciaRede::reject()
{
    // Devolve o desenho do mapa ao que era antes da prévia.
    emit previa(rede);
    QDialog::reject();
}

}
