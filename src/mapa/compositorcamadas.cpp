// As imagens prontas e as camadas do quadro do mapa (compositorcamadas.h).
#include "mapa/compositorcamadas.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mapa/escritadireta.h"

namespace zarn {

namespace {

// Gerações de camada, únicas no programa inteiro: uma camada refeita do
// zero (Camada()) nunca repete a geração de outra.
quint64 novaGeracao()
{
    static quint64 ultima = 0;
    return ++ultima;
}

// Os rótulos de tráfego da vista mudam de largura a cada consulta de estado:
// uns milhares de imagens pequenas trocadas num quadro.
constexpr int TETO_RESERVA = 4096;
// E, de perto, imagens maiores: o teto em bytes segura a memória.
constexpr qint64 TETO_BYTES_RESERVA = qint64(16) << 20;
constexpr QImage::Format FORMATO_PRONTO = QImage::Format_ARGB32_Premultiplied;

}

quint64 CompositorCamadas::Reserva::chave(const QSize& tamanho, QImage::Format formato)
{
    return (static_cast<quint64>(static_cast<quint32>(tamanho.width())) << 40)
           ^ (static_cast<quint64>(static_cast<quint32>(tamanho.height())) << 8) ^ static_cast<quint64>(formato);
}

void CompositorCamadas::Reserva::guardar(QImage&& imagem)
{
    if (imagem.isNull())
        return;
    if (m_quantas >= TETO_RESERVA || m_bytes + imagem.sizeInBytes() > TETO_BYTES_RESERVA)
        limpar();
    if (imagem.sizeInBytes() > TETO_BYTES_RESERVA)
        return;
    m_bytes += imagem.sizeInBytes();
    ++m_quantas;
    m_porTamanho[chave(imagem.size(), imagem.format())].push_back(std::move(imagem));
}

QImage CompositorCamadas::Reserva::tomar(const QSize& tamanho, QImage::Format formato)
{
    const auto it = m_porTamanho.find(chave(tamanho, formato));
    if (it == m_porTamanho.end() || it->second.empty())
        return QImage(tamanho, formato);
    QImage img = std::move(it->second.back());
    it->second.pop_back();
    --m_quantas;
    m_bytes -= img.sizeInBytes();
    return img;
}

void CompositorCamadas::Reserva::limpar()
{
    m_porTamanho.clear();
    m_quantas = 0;
    m_bytes = 0;
}

void CompositorCamadas::imagemDoLugar(QImage& img, const QSize& tamanho, Reserva* reserva)
{
    if (img.size() == tamanho && img.format() == FORMATO_PRONTO)
        return;
    if (!reserva) {
        img = QImage(tamanho, FORMATO_PRONTO);
        return;
    }
    QImage outra = reserva->tomar(tamanho, FORMATO_PRONTO);
    reserva->guardar(std::move(img));
    img = std::move(outra);
}

void CompositorCamadas::desenharPronto(QPainter& p, Pronto& pronto, quint64 conteudo, const QRectF& mundo,
                                       const Desenho& desenho, qint64* contagem, Reserva* reserva)
{
    if (prepararPronto(p, pronto, conteudo, mundo, desenho, contagem, reserva))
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
                                      const Desenho& desenho, Reserva* reserva)
{
    // Do mesmo tamanho, a imagem velha é repintada: arrastando a vista,
    // alocar camadas da tela inteira a cada quadro custa mais que pintá-las.
    imagemDoLugar(img, lugar.tamanho, reserva);
    img.setDevicePixelRatio(1);
    img.fill(Qt::transparent);
    pintarPorCima(img, lugar, p, desenho);
    img.setDevicePixelRatio(lugar.razao);
}

void CompositorCamadas::pintarPorCima(QImage& img, const LugarPronto& lugar, const QPainter& p,
                                      const Desenho& desenho)
{
    QPainter q(&img);
    q.setRenderHints(p.renderHints());
    q.setFont(p.font());
    q.translate(-lugar.origem.x(), -lugar.origem.y());
    q.scale(lugar.razao, lugar.razao);
    q.setWorldTransform(p.worldTransform(), true);
    desenho(q);
    q.end();
}

// Deixa a imagem pronta para a transformação atual do pintor; falso quando
// ela seria grande demais para guardar (muito perto) e é melhor pintar direto.
bool CompositorCamadas::prepararPronto(QPainter& p, Pronto& pronto, quint64 conteudo, const QRectF& mundo,
                                       const Desenho& desenho, qint64* contagem, Reserva* reserva)
{
    LugarPronto lugar;
    if (!lugarPronto(p, conteudo, mundo, &lugar))
        return false;
    if (pronto.chave != lugar.chave || pronto.imagem.isNull()) {
        const qint64 antes = pronto.imagem.sizeInBytes();
        pintarNoLugar(pronto.imagem, lugar, p, desenho, reserva);
        if (contagem)
            *contagem += pronto.imagem.sizeInBytes() - antes;
        pronto.chave = lugar.chave;
    }
    // A chave não vê a parte inteira do deslocamento (a imagem é a mesma):
    // o lugar é sempre o da transformação de agora.
    pronto.posicao = QPointF(lugar.origem) / lugar.razao;
    return true;
}

bool CompositorCamadas::chaveDoPronto(const QPainter& p, quint64 conteudo, const QRectF& mundo, quint64* chave)
{
    LugarPronto lugar;
    if (!lugarPronto(p, conteudo, mundo, &lugar))
        return false;
    *chave = lugar.chave;
    return true;
}

bool CompositorCamadas::prepararProntoSobre(QPainter& p, Pronto& pronto, const Pronto& base, quint64 conteudo,
                                            const QRectF& mundo, const Desenho& desenho, qint64* contagem,
                                            Reserva* reserva)
{
    LugarPronto lugar;
    if (!lugarPronto(p, conteudo, mundo, &lugar) || base.imagem.size() != lugar.tamanho
        || base.imagem.format() != FORMATO_PRONTO)
        return false;
    if (pronto.chave != lugar.chave || pronto.imagem.isNull()) {
        const qint64 antes = pronto.imagem.sizeInBytes();
        // Do mesmo tamanho (a velha ou uma da reserva), a imagem recebe os
        // pixels da base sem alocar.
        imagemDoLugar(pronto.imagem, lugar.tamanho, reserva);
        if (pronto.imagem.bytesPerLine() == base.imagem.bytesPerLine())
            std::memcpy(pronto.imagem.bits(), base.imagem.constBits(), static_cast<size_t>(base.imagem.sizeInBytes()));
        else
            pronto.imagem = base.imagem.copy();
        pronto.imagem.setDevicePixelRatio(1);
        pintarPorCima(pronto.imagem, lugar, p, desenho);
        pronto.imagem.setDevicePixelRatio(lugar.razao);
        if (contagem)
            *contagem += pronto.imagem.sizeInBytes() - antes;
        pronto.chave = lugar.chave;
    }
    pronto.posicao = QPointF(lugar.origem) / lugar.razao;
    return true;
}

QImage CompositorCamadas::rascunhoDe(const QSize& tamanho)
{
    // Um só buffer, do maior tamanho já pedido: as camadas de tamanhos
    // diferentes (os níveis fixos, cada um na sua área) não alocam de novo a
    // cada uma.
    if (m_rascunho.width() < tamanho.width() || m_rascunho.height() < tamanho.height())
        m_rascunho = QImage(tamanho.expandedTo(m_rascunho.size()), QImage::Format_ARGB32_Premultiplied);
    return QImage(m_rascunho.bits(), tamanho.width(), tamanho.height(), m_rascunho.bytesPerLine(),
                  QImage::Format_ARGB32_Premultiplied);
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
    QImage rascunho = rascunhoDe(lugar.tamanho);
    pintarNoLugar(rascunho, lugar, p, desenho);
    camada.faixas.analisar(rascunho, lugar.chave, cobre, desvio);
    camada.inteira = QImage();
    camada.chave = lugar.chave;
    camada.geracao = novaGeracao();
    camada.aoVivo = teto >= 0 && camada.faixas.bytes() > teto;
    if (camada.aoVivo)
        camada.faixas.limpar();
    return !camada.aoVivo;
}

bool CompositorCamadas::remendarCamada(QPainter& p, Camada& camada, quint64 conteudo, const QRectF& mundo,
                                       const QRegion& regiao, const Desenho& desenho, const Camada* base,
                                       const Camada* sob, bool* opacoMudou)
{
    if (opacoMudou)
        *opacoMudou = false;
    LugarPronto lugar;
    if (!lugarPronto(p, conteudo, mundo, &lugar))
        return false;
    const CamadaEsparsa* cobre = sob && sob->razao == lugar.razao ? &sob->faixas : nullptr;
    const QPoint desvio = cobre ? sob->origem - lugar.origem : QPoint();
    if (camada.aoVivo || camada.chave != lugar.chave || !camada.faixas.analisada(lugar.chave, cobre, desvio))
        return false;
    const QRegion local = regiao.translated(-lugar.origem).intersected(QRect(QPoint(), lugar.tamanho));
    if (local.isEmpty())
        return true;
    QImage rascunho = rascunhoDe(lugar.tamanho);
    // Na região, o que a camada tem por baixo (a base, ou o vazio)...
    const bool comBase = base && base->origem == lugar.origem && base->razao == lugar.razao && !base->aoVivo;
    std::vector<std::vector<CamadaEsparsa::Trecho>> trechos(static_cast<size_t>(lugar.tamanho.height()));
    for (const QRect& r : local) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            trechos[static_cast<size_t>(y)].push_back({r.left(), r.right() + 1});
        if (comBase) {
            base->faixas.escreverRetangulo(rascunho, r);
        } else {
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::fill_n(reinterpret_cast<quint32*>(rascunho.scanLine(y)) + r.left(), r.width(), 0u);
        }
    }
    // ... e por cima o que 'desenho' pinta, sem recorte, como na camada
    // inteira (o recorte do pintor muda o arredondamento de alguns traços):
    // o que ele deixa fora da região é jogado fora logo abaixo.
    pintarPorCima(rascunho, lugar, p, desenho);
    // Só a região volta à camada: o que o desenho pintou fora dela nem é lido.
    for (std::vector<CamadaEsparsa::Trecho>& t : trechos)
        std::sort(t.begin(), t.end(),
                  [](const CamadaEsparsa::Trecho& a, const CamadaEsparsa::Trecho& b) { return a.x0 < b.x0; });
    const bool mudou = camada.faixas.remendarTrechos(rascunho, trechos, cobre, desvio);
    if (opacoMudou)
        *opacoMudou = mudou;
    camada.inteira = QImage();
    camada.geracao = novaGeracao();
    return true;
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

namespace {

// Um quadro transparente do tamanho da área, numa pintura própria, para as
// camadas escreverem nele como escreveriam na tela.
QImage areaVazia(const QSize& tamanho)
{
    QImage img(tamanho, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

}

bool CompositorCamadas::Recorte::preparar(const QRect& area, const std::vector<Posta>& camadas,
                                          const Camada* sobDaPrimeira, QPoint cantoSob)
{
    if (area.isEmpty() || camadas.empty()) {
        limpar();
        return false;
    }
    quint64 chave = qHashMulti(area.x(), area.y(), area.width(), area.height(), camadas.size(),
                               sobDaPrimeira ? sobDaPrimeira->geracao : 0, cantoSob.x(), cantoSob.y());
    for (const Posta& c : camadas)
        chave = qHashMulti(chave, c.camada->geracao, c.canto.x(), c.canto.y());
    if (m_chave == chave)
        return m_valido;
    m_chave = chave;
    m_area = area;
    m_outras.clear();
    // Cada camada escreve na área como escreveria na tela, no mesmo canto.
    auto escrever = [&](const Posta& c, const CamadaEsparsa* sob) {
        QImage img = areaVazia(area.size());
        QPainter q(&img);
        const EscritaDireta escrita(q);
        if (escrita.valida())
            c.camada->faixas.por(escrita, c.canto - area.topLeft(), sob, cantoSob - area.topLeft());
        q.end();
        return img;
    };
    m_primeira = escrever(camadas.front(), sobDaPrimeira ? &sobDaPrimeira->faixas : nullptr);
    QImage ultima;
    for (size_t i = 1; i < camadas.size(); ++i) {
        const QImage img = escrever(camadas[i], nullptr);
        m_outras.emplace_back();
        m_outras.back().analisar(img, chave);
        if (i + 1 == camadas.size())
            ultima = img;
    }
    // Na tela, a primeira camada cai sobre o quadro anterior: só onde ela é
    // opaca (ou a última a cobre de opaco) o recorte dá o mesmo.
    m_valido = true;
    for (int y = 0; y < area.height() && m_valido; ++y) {
        const auto* f = reinterpret_cast<const quint32*>(m_primeira.constScanLine(y));
        const auto* u = ultima.isNull() ? nullptr : reinterpret_cast<const quint32*>(ultima.constScanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            if (qAlpha(f[x]) != 255 && !(u && qAlpha(u[x]) == 255)) {
                m_valido = false;
                break;
            }
        }
    }
    if (!m_valido) {
        m_primeira = QImage();
        m_outras.clear();
    }
    return m_valido;
}

bool CompositorCamadas::Recorte::cobre(const EscritaDireta& escrita) const
{
    if (!m_valido)
        return false;
    for (const QRect& r : escrita.recortes())
        if (!m_area.contains(r))
            return false;
    return true;
}

void CompositorCamadas::Recorte::por(const EscritaDireta& escrita, size_t i) const
{
    if (i > 0) {
        m_outras[i - 1].por(escrita, m_area.topLeft());
        return;
    }
    for (const QRect& r : escrita.recortes()) {
        const int x = r.left() - m_area.left();
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(escrita.fileira(y) + r.left(),
                        reinterpret_cast<const quint32*>(m_primeira.constScanLine(y - m_area.top())) + x,
                        sizeof(quint32) * static_cast<size_t>(r.width()));
    }
}

void CompositorCamadas::Recorte::limpar()
{
    m_chave = 0;
    m_valido = false;
    m_area = QRect();
    m_primeira = QImage();
    m_outras.clear();
}

qint64 CompositorCamadas::Recorte::bytes() const
{
    qint64 t = m_primeira.sizeInBytes();
    for (const CamadaEsparsa& c : m_outras)
        t += c.bytes();
    return t;
}

}
