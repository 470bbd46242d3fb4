// As imagens prontas e as camadas do quadro do mapa (compositorcamadas.h).
#include "mapa/compositorcamadas.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <cmath>

#include "mapa/escritadireta.h"

namespace zarn {

void CompositorCamadas::desenharPronto(QPainter& p, Pronto& pronto, quint64 conteudo, const QRectF& mundo,
                                       const Desenho& desenho, qint64* contagem)
{
    if (prepararPronto(p, pronto, conteudo, mundo, desenho, contagem))
        pintarPronto(p, pronto);
    else
        desenho(p);
}

// Falso quando a imagem seria grande demais para guardar (muito perto) e é
// melhor pintar direto.
bool CompositorCamadas::lugarPronto(const QPainter& p, quint64 conteudo, const QRectF& mundo, LugarPronto* lugar)
{
    const QTransform t = p.worldTransform();
    double d = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    if (!(d > 0))
        d = 1;
    const QRectF logico = t.mapRect(mundo);
    const QRectF disp(logico.topLeft() * d, logico.size() * d);
    const QPoint origem(static_cast<int>(std::floor(disp.left())) - 2,
                        static_cast<int>(std::floor(disp.top())) - 2);
    const QSize tamanho(static_cast<int>(std::ceil(disp.right())) + 2 - origem.x(),
                        static_cast<int>(std::ceil(disp.bottom())) + 2 - origem.y());
    if (tamanho.width() <= 0 || tamanho.height() <= 0 || tamanho.width() > 4096 || tamanho.height() > 4096)
        return false;
    // A fase subpixel em milionésimos de pixel: o arredondamento das contas
    // (um nó arrastado por pixels inteiros, por exemplo) não muda a chave.
    auto fase = [](double v) {
        constexpr qint64 PARTES = 1000000;
        return static_cast<qint64>(std::llround((v - std::floor(v)) * PARTES)) % PARTES;
    };
    const qint64 fx = fase(t.dx() * d);
    const qint64 fy = fase(t.dy() * d);
    lugar->origem = origem;
    lugar->tamanho = tamanho;
    lugar->razao = d;
    lugar->chave = qHashMulti(conteudo, t.m11(), t.m22(), fx, fy, d, mundo.x(), mundo.y(), tamanho);
    return true;
}

void CompositorCamadas::pintarNoLugar(QImage& img, const LugarPronto& lugar, const QPainter& p,
                                      const Desenho& desenho)
{
    // Do mesmo tamanho, a imagem velha é repintada: arrastando a vista,
    // alocar camadas da tela inteira a cada quadro custa mais que pintá-las.
    if (img.size() != lugar.tamanho || img.format() != QImage::Format_ARGB32_Premultiplied)
        img = QImage(lugar.tamanho, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(1);
    img.fill(Qt::transparent);
    QPainter q(&img);
    q.setRenderHints(p.renderHints());
    q.setFont(p.font());
    q.translate(-lugar.origem.x(), -lugar.origem.y());
    q.scale(lugar.razao, lugar.razao);
    q.setWorldTransform(p.worldTransform(), true);
    desenho(q);
    q.end();
    img.setDevicePixelRatio(lugar.razao);
}

// Deixa a imagem pronta para a transformação atual do pintor; falso quando
// ela seria grande demais para guardar (muito perto) e é melhor pintar direto.
bool CompositorCamadas::prepararPronto(QPainter& p, Pronto& pronto, quint64 conteudo, const QRectF& mundo,
                                       const Desenho& desenho, qint64* contagem)
{
    LugarPronto lugar;
    if (!lugarPronto(p, conteudo, mundo, &lugar))
        return false;
    if (pronto.chave != lugar.chave || pronto.imagem.isNull()) {
        const qint64 antes = pronto.imagem.sizeInBytes();
        pintarNoLugar(pronto.imagem, lugar, p, desenho);
        if (contagem)
            *contagem += pronto.imagem.sizeInBytes() - antes;
        pronto.chave = lugar.chave;
    }
    // A chave não vê a parte inteira do deslocamento (a imagem é a mesma):
    // o lugar é sempre o da transformação de agora.
    pronto.posicao = QPointF(lugar.origem) / lugar.razao;
    return true;
}

bool CompositorCamadas::prepararCamada(QPainter& p, Camada& camada, quint64 conteudo, const QRectF& mundo,
                                       const Desenho& desenho, qint64 teto, const Camada* sob)
{
    LugarPronto lugar;
    if (!lugarPronto(p, conteudo, mundo, &lugar))
        return false;
    // Como nas imagens prontas, o lugar segue a transformação de agora.
    camada.posicao = QPointF(lugar.origem) / lugar.razao;
    camada.origem = lugar.origem;
    camada.razao = lugar.razao;
    const CamadaEsparsa* cobre = sob && sob->razao == lugar.razao ? &sob->faixas : nullptr;
    const QPoint desvio = cobre ? sob->origem - lugar.origem : QPoint();
    if (camada.chave == lugar.chave && (camada.aoVivo || camada.faixas.analisada(lugar.chave, cobre, desvio)))
        return !camada.aoVivo;
    // Pintada no rascunho (sempre o mesmo, sem alocar a cada vez) e guardada
    // só no que tem pixels.
    pintarNoLugar(m_rascunho, lugar, p, desenho);
    camada.faixas.analisar(m_rascunho, lugar.chave, cobre, desvio);
    camada.inteira = QImage();
    camada.chave = lugar.chave;
    camada.aoVivo = teto >= 0 && camada.faixas.bytes() > teto;
    if (camada.aoVivo)
        camada.faixas.limpar();
    return !camada.aoVivo;
}

void CompositorCamadas::pintarPronto(QPainter& p, const Pronto& pronto)
{
    p.save();
    p.resetTransform();
    p.drawImage(pronto.posicao, pronto.imagem);
    p.restore();
}

void CompositorCamadas::porCamada(QPainter& p, Camada& camada, const EscritaDireta& escrita, const Camada* sob,
                                  QPoint cantoSob)
{
    // A posição da camada é na tela, sem a transformação do mapa.
    p.save();
    p.resetTransform();
    QPoint canto;
    if (escrita.valida() && CamadaEsparsa::cantoNoDispositivo(p, camada.razao, camada.posicao, &canto)) {
        camada.faixas.por(escrita, canto, sob ? &sob->faixas : nullptr, cantoSob);
    } else {
        // Sem escrita direta (outro motor ou formato, recorte complicado):
        // a imagem é remontada uma vez, não a cada quadro.
        if (camada.inteira.isNull())
            camada.inteira = camada.faixas.imagem(camada.razao);
        p.drawImage(camada.posicao, camada.inteira);
    }
    p.restore();
}

}
