#include "comunicacao/dialogopareamento.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/clienteapi.h"

namespace zarn {

namespace {

constexpr int LARGURA_MINIMA = 420;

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
                     [this](const QJsonObject& r) { aplicarResposta(r); }, tr("consultar o pareamento"), this);
}

void DialogoPareamento::aplicarResposta(const QJsonObject& resposta)
{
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
            rotuloImagem->setPixmap(QPixmap::fromImage(
                imagem.scaled(LADO_QR, LADO_QR, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
    }
    rotuloEstado->setText(texto);
}

}
