#include "comunicacao/dialogopareamento.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QPainter>
#include <QVBoxLayout>
#include <numeric>

#include "nucleo/clienteapi.h"

namespace zarn {

namespace {

constexpr int LARGURA_MINIMA = 420;
// Abaixo disto (luma de 0 a 255) um pixel é escuro.
constexpr int LIMIAR_ESCURO = 128;

bool escuro(QRgb p)
{
    return qGray(p) < LIMIAR_ESCURO;
}

// O QR vem como data URL: tudo depois da primeira vírgula é Base64 (sem
// vírgula, o texto inteiro); caracteres inválidos são pulados.
QImage imagemDoQr(const QString& qr)
{
    const int virgula = qr.indexOf(QLatin1Char(','));
    const QString base64 = virgula >= 0 ? qr.mid(virgula + 1) : qr;
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    return QImage::fromData(bytes);
}

}

int DialogoPareamento::pixelsPorModulo(const QImage& imagem)
{
    // Trechos que tocam a borda podem ser só parte de um módulo: não contam.
    int divisor = 0;
    auto trechos = [&divisor](int n, auto cor) {
        int inicio = 0;
        for (int i = 1; i <= n; ++i) {
            if (i < n && escuro(cor(i)) == escuro(cor(inicio)))
                continue;
            if (inicio > 0 && i < n)
                divisor = std::gcd(divisor, i - inicio);
            inicio = i;
        }
    };
    for (int y = 0; y < imagem.height(); ++y)
        trechos(imagem.width(), [&](int x) { return imagem.pixel(x, y); });
    for (int x = 0; x < imagem.width(); ++x)
        trechos(imagem.height(), [&](int y) { return imagem.pixel(x, y); });
    return std::max(divisor, 1);
}

QImage DialogoPareamento::escaladaParaCaber(const QImage& imagem)
{
    return imagem.scaled(LADO_QR, LADO_QR, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage DialogoPareamento::imagemParaLeitura(const QImage& original)
{
    // Ler módulo a módulo custa uma volta por pixel: uma imagem maior que
    // qualquer código de gateway vai escalada inteira, sem a leitura.
    if (std::max(original.width(), original.height()) > LADO_MAXIMO_LIDO)
        return escaladaParaCaber(original);
    const QImage fonte = original.convertToFormat(QImage::Format_RGB32);
    const int modulo = pixelsPorModulo(fonte);
    // O código é o retângulo dos pixels escuros; a margem clara vem depois.
    int x0 = fonte.width(), y0 = fonte.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < fonte.height(); ++y) {
        for (int x = 0; x < fonte.width(); ++x) {
            if (escuro(fonte.pixel(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) { // nada escuro: a imagem inteira
        x0 = y0 = 0;
        x1 = fonte.width() - 1;
        y1 = fonte.height() - 1;
    }
    const int colunas = (x1 - x0) / modulo + 1;
    const int linhas = (y1 - y0) / modulo + 1;
    const int util = LADO_QR - 2 * MARGEM_CLARA;
    // Mais módulos do que pixels no quadro não é um código que o celular leia
    // módulo a módulo: a imagem inteira escalada para caber. Pintar milhares
    // de módulos de 1 px travava o diálogo e o esticava além da tela.
    if (std::max(colunas, linhas) > util)
        return escaladaParaCaber(fonte);
    const int porModulo = std::max(1, util / std::max({colunas, linhas, 1}));

    QImage saida(colunas * porModulo + 2 * MARGEM_CLARA, linhas * porModulo + 2 * MARGEM_CLARA,
                 QImage::Format_RGB32);
    saida.fill(Qt::white);
    QPainter p(&saida);
    // Cada módulo lido no meio dele e pintado como um quadrado inteiro.
    for (int l = 0; l < linhas; ++l) {
        for (int c = 0; c < colunas; ++c) {
            const QRgb cor = fonte.pixel(std::min(x0 + c * modulo + modulo / 2, fonte.width() - 1),
                                          std::min(y0 + l * modulo + modulo / 2, fonte.height() - 1));
            if (escuro(cor))
                p.fillRect(MARGEM_CLARA + c * porModulo, MARGEM_CLARA + l * porModulo, porModulo, porModulo,
                           Qt::black);
        }
    }
    return saida;
}

DialogoPareamento::DialogoPareamento(ClienteApi* api, int codigoCanal, QWidget* parent)
    : QDialog(parent), m_api(api), m_codigo(codigoCanal)
{
    setWindowTitle(tr("Pareamento do WhatsApp"));
    setMinimumWidth(LARGURA_MINIMA);
    auto* l = new QVBoxLayout(this);
    rotuloEstado = new QLabel(tr("Consultando o gateway…"), this);
    rotuloEstado->setWordWrap(true);
    rotuloEstado->setTextFormat(Qt::PlainText);
    l->addWidget(rotuloEstado);
    rotuloImagem = new QLabel(this);
    rotuloImagem->setAlignment(Qt::AlignCenter);
    rotuloImagem->setMinimumHeight(LADO_QR);
    l->addWidget(rotuloImagem, 1);
    auto* linha = new QHBoxLayout;
    auto* atualizar = new QPushButton(tr("Atualizar"), this);
    auto* fechar = new QPushButton(tr("Fechar"), this);
    linha->addWidget(atualizar);
    linha->addStretch();
    linha->addWidget(fechar);
    l->addLayout(linha);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    connect(atualizar, &QPushButton::clicked, this, &DialogoPareamento::consultar);
}

void DialogoPareamento::consultar()
{
    m_api->buscarApp(QStringLiteral("/whatsapp_pareamento.php?codigo=%1").arg(m_codigo),
                     [this](const QJsonObject& r) { aplicarResposta(r); }, tr("consultar o pareamento"), this,
                     [this](const QString& e) {
                         // Só no lugar do "Consultando…": uma resposta já mostrada fica.
                         if (!m_respondeu)
                             rotuloEstado->setText(tr("Não foi possível consultar o gateway: %1").arg(e));
                     });
}

void DialogoPareamento::aplicarResposta(const QJsonObject& resposta)
{
    m_respondeu = true;
    rotuloImagem->clear();
    const QString erro = resposta.value(QStringLiteral("erro")).toString();
    const QJsonValue canal = resposta.value(QStringLiteral("canal"));
    if (canal.isNull()) {
        rotuloEstado->setText(erro);
        return;
    }
    const QJsonObject c = canal.toObject();
    QString texto = tr("Canal: %1 — %2\n").arg(c.value(QStringLiteral("descricao")).toString(),
                                               c.value(QStringLiteral("endpoint")).toString());
    const QString numero = resposta.value(QStringLiteral("numero")).toString();
    const QString qr = resposta.value(QStringLiteral("qr")).toString();
    if (!erro.isEmpty()) {
        texto += erro;
    } else if (resposta.value(QStringLiteral("conectado")).toBool()) {
        texto += numero.isEmpty() ? tr("Conectado.") : tr("Conectado como %1.").arg(numero);
    } else if (qr.isEmpty()) {
        texto += tr("Gateway não conectado e sem QR disponível no momento. Clique em Atualizar.");
    } else {
        texto += tr("No celular: WhatsApp → Aparelhos conectados → Conectar um aparelho, e leia o código. Depois "
                    "clique em Atualizar.");
        const QImage imagem = imagemDoQr(qr);
        if (imagem.isNull()) {
            texto += tr("\n\n(não foi possível desenhar a imagem do QR)");
        } else {
            rotuloImagem->setPixmap(QPixmap::fromImage(imagemParaLeitura(imagem)));
        }
    }
    rotuloEstado->setText(texto);
    ajustarAoConteudo();
}

void DialogoPareamento::ajustarAoConteudo()
{
    QLayout* l = layout();
    l->invalidate();
    l->activate();
    const int largura = std::max(width(), l->totalMinimumSize().width());
    const int altura = l->hasHeightForWidth() ? l->totalHeightForWidth(largura) : l->totalSizeHint().height();
    setMinimumHeight(altura);
    if (width() < largura || height() < altura)
        resize(std::max(width(), largura), std::max(height(), altura));
}

}
