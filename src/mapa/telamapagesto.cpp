// A tela do mapa durante os gestos: arrastar a vista, arrastar nós e girar a
// roda. O quadro de repouso (telamapa.cpp) guarda as camadas para uma vista
// só; aqui elas deslizam com a vista, e o que se move é pintado por cima.
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "mapa/apoiotelamapa.h"
#include "mapa/escritadireta.h"
#include "mapa/telamapa.h"

namespace zarn {

using namespace apoiomapa;

bool TelaMapa::pintaPeloGesto() const
{
    if (width() <= 0 || height() <= 0 || !(m_escala > 0))
        return false;
    if (m_passosNoMinimapa > 1 && m_gesto.eh(Gesto::Nenhum))
        return true;
    switch (m_gesto.tipo) {
    case Gesto::ArrastandoVista:
    case Gesto::Roda:
        return true;
    case Gesto::ArrastandoNos:
        return m_gesto.moveu;
    case Gesto::Nenhum:
    case Gesto::SelecionandoArea:
        break;
    }
    return false;
}

void TelaMapa::iniciarRoda()
{
    if (m_gesto.eh(Gesto::Nenhum)) {
        m_gesto.tipo = Gesto::Roda;
        // O primeiro quadro da roda é pintado na vista dele; os seguintes o
        // põem em escala.
        m_quadroDaRoda.valido = false;
    }
    if (m_gesto.eh(Gesto::Roda))
        m_timerRoda.start();
}

void TelaMapa::encerrarRoda()
{
    if (!m_gesto.eh(Gesto::Roda))
        return;
    m_gesto.encerrar();
    m_quadroDaRoda = QuadroDaRoda();
    update();
}

void TelaMapa::prepararMoveisDoGesto()
{
    MoveisDoGesto& mv = m_moveis;
    const Mapa& m = mapaDaVista();
    const MembrosDaVista& ix = membros();
    mv.movel.assign(static_cast<size_t>(m.nos.size()), 0);
    mv.nos.clear();
    mv.enlaces.clear();
    mv.cores.clear();
    auto marcar = [&](const QString& chave) {
        const No* n = m.no(chave);
        if (!n)
            return;
        const size_t i = static_cast<size_t>(n - m.nos.constData());
        if (!mv.movel[i]) {
            mv.movel[i] = 1;
            mv.nos.push_back(static_cast<int>(i));
        }
    };
    if (m_gesto.emGrupo) {
        for (auto it = m_gesto.posicoesIniciais.cbegin(); it != m_gesto.posicoesIniciais.cend(); ++it)
            marcar(it.key());
    } else {
        marcar(m_gesto.noArrastado);
    }
    // Na ordem da lista: por cima dos parados, entre si como no repouso.
    std::sort(mv.nos.begin(), mv.nos.end());
    mv.partida.assign(static_cast<size_t>(m.nos.size()), QPointF());
    for (int i : mv.nos) {
        const No& n = m.nos.at(i);
        mv.partida[static_cast<size_t>(i)] = m_gesto.posicoesIniciais.value(n.chave, QPointF(n.x, n.y));
    }
    // A caixa dos nós que se movem e dos contornos deles, no lugar de partida
    // (a escala não muda durante o arrasto).
    mv.caixaGrupo = QRectF();
    const double folga = std::max(FOLGA_NO, 2 * FOLGA_CONTORNO_SELECAO / m_escala);
    for (int i : mv.nos)
        mv.caixaGrupo |= caixaNo(noNaPartida(i)).adjusted(-folga, -folga, folga, folga);
    mv.internos.clear();
    mv.caixaInternos = QRectF();
    auto centroNaPartida = [&](int i) {
        const No& n = m.nos.at(i);
        return centroNo(n) - QPointF(n.x, n.y) + mv.partida[static_cast<size_t>(i)];
    };
    const QFont base = font();
    for (size_t k = 0; k < ix.enlaces.size(); ++k) {
        const EnlaceDaVista& e = ix.enlaces[k];
        const bool a = mv.movel[static_cast<size_t>(e.a)];
        const bool b = mv.movel[static_cast<size_t>(e.b)];
        if (a && b) {
            mv.internos.push_back(static_cast<int>(k));
            const Enlace& enlace = m.enlaces.at(e.i);
            const QPointF pa = centroNaPartida(e.a);
            const QPointF pb = centroNaPartida(e.b);
            const double r = alcanceFixo(enlace);
            mv.caixaInternos |= retanguloDoEnlace(pa, pb).adjusted(-r, -r, r, r);
            if (enlace.monitorar)
                mv.caixaInternos |= caixaRotuloEnlace(base, enlace, (pa + pb) / 2);
        } else if (a || b) {
            mv.enlaces.push_back(static_cast<int>(k));
        }
    }
    mv.opacos.assign(static_cast<size_t>(m.nos.size()), QRectF());
    mv.opacoSabido.assign(static_cast<size_t>(m.nos.size()), 0);
    mv.versaoOpacos = m_versaoNos;
    mv.validos = true;
    ++mv.geracao;
    m_animadosValidos = false;
}

No TelaMapa::noNaPartida(int i) const
{
    No n = mapaDaVista().nos.at(i);
    n.x = m_moveis.partida[static_cast<size_t>(i)].x();
    n.y = m_moveis.partida[static_cast<size_t>(i)].y();
    return n;
}

QPointF TelaMapa::desvioDoArrasto() const
{
    const MoveisDoGesto& mv = m_moveis;
    if (mv.nos.empty())
        return QPointF();
    const No& n = mapaDaVista().nos.at(mv.nos.front());
    return QPointF(n.x, n.y) - mv.partida[static_cast<size_t>(mv.nos.front())];
}

bool TelaMapa::opacoNoGesto(int i, QRectF* interno)
{
    MoveisDoGesto& mv = m_moveis;
    const Mapa& m = mapaDaVista();
    if (mv.versaoOpacos != m_versaoNos) {
        std::fill(mv.opacoSabido.begin(), mv.opacoSabido.end(), 0);
        mv.versaoOpacos = m_versaoNos;
    }
    const size_t k = static_cast<size_t>(i);
    const No& no = m.nos.at(i);
    const QPointF desvio = mv.movel[k] ? QPointF(no.x, no.y) - mv.partida[k] : QPointF();
    if (!mv.opacoSabido[k]) {
        const No partida = mv.movel[k] ? noNaPartida(i) : no;
        QRectF r;
        if (!cartaoOpaco(partida, &r))
            r = QRectF();
        mv.opacos[k] = r;
        mv.opacoSabido[k] = 1;
    }
    if (mv.opacos[k].isEmpty())
        return false;
    *interno = mv.opacos[k].translated(desvio);
    return true;
}

void TelaMapa::prepararAnimadosDoGesto()
{
    const bool arrasto = m_gesto.eh(Gesto::ArrastandoNos);
    const quint64 chave = qHashMulti(m_versaoNos, m_prefs.animacao, m_prefs.intensidade, m_prefs.velocidade,
                                     m_prefs.por_dados, m_prefs.limiar, m_prefs.banda_cheia,
                                     arrasto ? m_moveis.geracao : 0);
    if (m_animadosValidos && m_chaveAnimados == chave)
        return;
    m_animados.clear();
    m_chaveAnimados = chave;
    m_animadosValidos = true;
    if (!m_prefs.animacao)
        return;
    const Mapa& m = mapaDaVista();
    const MembrosDaVista& ix = membros();
    std::vector<int> vizinhos;
    std::vector<int> nenhum;
    for (size_t k = 0; k < ix.enlaces.size(); ++k) {
        const EnlaceDaVista& ev = ix.enlaces[k];
        const Enlace& enlace = m.enlaces.at(ev.i);
        AnimadoDoGesto a;
        a.animacao = animacaoDoTipo(enlace.tipo);
        if (!caixaAnimada(enlace, m.nos.at(ev.a), m.nos.at(ev.b), a.animacao, &a.caixa))
            continue;
        a.k = static_cast<int>(k);
        a.cor = corDoEnlace(enlace);
        a.movel = arrasto && (m_moveis.movel[static_cast<size_t>(ev.a)] || m_moveis.movel[static_cast<size_t>(ev.b)]);
        // Os cartões opacos parados sobre a decoração (a camada de nós vem
        // por cima): o que fica inteiro sob eles nem é pintado.
        if (!a.movel) {
            candidatos(a.caixa, vizinhos, nenhum);
            for (int i : vizinhos) {
                QRectF interno;
                if (arrasto && m_moveis.movel[static_cast<size_t>(i)])
                    continue;
                if (cartaoOpaco(m.nos.at(i), &interno) && interno.intersects(a.caixa))
                    a.cobertura.opacos.append(interno);
            }
        }
        m_animados.push_back(a);
    }
}

// O fundo, a grade, o limite e as partes fixas e rótulos dos enlaces que não
// se movem, na ordem da lista, dentro de 'area' (coordenadas da tela).
void TelaMapa::desenharFixaDoGesto(QPainter& q, const QRectF& area)
{
    q.setRenderHint(QPainter::Antialiasing, true);
    q.setRenderHint(QPainter::TextAntialiasing, true);
    q.setFont(font());
    q.fillRect(area.adjusted(-1, -1, 1, 1), corDoFundo(m_prefs, m_tema));
    q.translate(m_deslocamento);
    q.scale(m_escala, m_escala);
    const QRectF mundo(paraMundo(area.topLeft()), area.size() / m_escala);
    if (m_prefs.grade)
        desenharGrade(q, mundo);
    desenharLimiteDoMapa(q, mundo);
    std::vector<int> nos;
    std::vector<int> enlaces;
    candidatos(mundo.adjusted(-FOLGA_ENLACE, -FOLGA_ENLACE, FOLGA_ENLACE, FOLGA_ENLACE), nos, enlaces);
    const bool arrasto = m_gesto.eh(Gesto::ArrastandoNos);
    const Mapa& m = mapaDaVista();
    const QFont base = font();
    for (int k : enlaces) {
        const EnlaceDaVista& ev = membros().enlaces[static_cast<size_t>(k)];
        if (arrasto && (m_moveis.movel[static_cast<size_t>(ev.a)] || m_moveis.movel[static_cast<size_t>(ev.b)]))
            continue;
        const Enlace& enlace = m.enlaces.at(ev.i);
        const No& na = m.nos.at(ev.a);
        const No& nb = m.nos.at(ev.b);
        const QPointF a = centroNo(na);
        const QPointF b = centroNo(nb);
        const double r = alcanceFixo(enlace);
        if (retanguloDoEnlace(a, b).adjusted(-r, -r, r, r).intersects(mundo))
            desenharEnlaceFixo(q, enlace, na, nb);
        if (enlace.monitorar && caixaRotuloEnlace(base, enlace, (a + b) / 2).intersects(mundo))
            desenharRotuloEnlace(q, enlace, (a + b) / 2);
    }
}

// Os nós parados dentro de 'area', das imagens prontas de cada um.
void TelaMapa::desenharNosDoGesto(QPainter& q, const QRectF& area)
{
    q.setRenderHint(QPainter::Antialiasing, true);
    q.setRenderHint(QPainter::TextAntialiasing, true);
    q.setFont(font());
    q.translate(m_deslocamento);
    q.scale(m_escala, m_escala);
    const QRectF mundo(paraMundo(area.topLeft()), area.size() / m_escala);
    std::vector<int> nos;
    std::vector<int> nenhum;
    candidatos(mundo.adjusted(-FOLGA_NO, -FOLGA_NO, FOLGA_NO, FOLGA_NO), nos, nenhum);
    const bool arrasto = m_gesto.eh(Gesto::ArrastandoNos);
    const Mapa& m = mapaDaVista();
    for (int i : nos) {
        if (arrasto && m_moveis.movel[static_cast<size_t>(i)])
            continue;
        const No& no = m.nos.at(i);
        const QRectF caixa = caixaNo(no);
        if (!caixa.adjusted(-FOLGA_NO, -FOLGA_NO, FOLGA_NO, FOLGA_NO).intersects(mundo))
            continue;
        CompositorCamadas::desenharPronto(q, m_nosProntos[no.chave], chaveDoNo(no), caixa, [this, &no](QPainter& r) { desenharNo(r, no); },
                       &m_bytesItens);
    }
}

void TelaMapa::pintarGesto(QPainter& p)
{
    const bool arrasto = m_gesto.eh(Gesto::ArrastandoNos);
    if (arrasto && !m_moveis.validos)
        prepararMoveisDoGesto();
    prepararAnimadosDoGesto();
    if (m_bytesItens > MEMORIA_ITENS_PRONTOS) {
        m_nosProntos.clear();
        m_rotulosProntos.clear();
        m_bytesItens = 0;
    }
    const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const QColor fundo = corDoFundo(m_prefs, m_tema);
    // Tudo o que muda as camadas além da vista: o conteúdo, a fonte, o fundo
    // e a grade, e, arrastando, quais nós ficam de fora.
    const quint64 conteudo = qHashMulti(m_versaoNos, m_chaveFonte, m_redeAtual, fundo.rgba(), m_prefs.grade,
                                        m_tema.grade.rgba(), m_prefs.animacao, m_prefs.intensidade,
                                        m_prefs.velocidade, m_prefs.por_dados, m_prefs.limiar, m_prefs.banda_cheia,
                                        arrasto ? m_moveis.geracao : 0);
    if (m_gesto.eh(Gesto::Roda)) {
        pintarRoda(p, conteudo);
        return;
    }
    // Só o arrasto põe camadas direto nos pixels.
    const EscritaDireta escrita = arrasto ? EscritaDireta(p) : EscritaDireta();
    QPoint cantoNos;
    const bool esparsas = arrasto && escrita.valida() && prepararCamadasDoArrasto(p, conteudo, &cantoNos);
    if (esparsas && (m_gestoFixa.valida() || m_gestoNos.valida())) {
        // As deslizantes seriam refeitas no próximo pan de qualquer jeito.
        m_gestoFixa.limpar();
        m_gestoNos.limpar();
    }
    if (!esparsas) {
        m_gestoFixa.preparar(size(), dpr, true, conteudo, m_escala, m_deslocamento,
                             [this](QPainter& q, const QRectF& area) { desenharFixaDoGesto(q, area); });
        m_gestoNos.preparar(size(), dpr, false, conteudo, m_escala, m_deslocamento,
                            [this](QPainter& q, const QRectF& area) { desenharNosDoGesto(q, area); });
    }
    // A camada da vista em que foi pintada levada à vista de agora.
    auto porDeslizante = [&](const CamadaDeslizante& camada) {
        p.save();
        p.resetTransform();
        camada.desenhar(p);
        p.restore();
    };
    if (esparsas) {
        // O que os cartões parados cobrem de opaco nem é posto.
        CompositorCamadas::porCamada(p, m_arrastoFixa, escrita, &m_arrastoNos, cantoNos);
    } else {
        porDeslizante(m_gestoFixa);
    }

    const Mapa& m = mapaDaVista();
    // Um passo do arrasto pede só o que os nós e os enlaces deles cobrem:
    // as decorações de fora nem são percorridas.
    const QRectF visivel = visivelNaPintura(p);
    p.save();
    p.translate(m_deslocamento);
    p.scale(m_escala, m_escala);
    // Os enlaces presos aos nós que se movem, por cima da camada.
    if (arrasto) {
        desenharInternosDoGesto(p, visivel, escrita);
        const QFont base = font();
        MoveisDoGesto& mv = m_moveis;
        // As cores dos enlaces que se movem vêm do estado das pontas: buscadas
        // uma vez por versão do conteúdo, não a cada quadro.
        if (mv.versaoCores != m_versaoNos || mv.cores.size() != mv.enlaces.size()) {
            mv.cores.clear();
            for (int k : mv.enlaces)
                mv.cores.push_back(corDoEnlace(m.enlaces.at(membros().enlaces[static_cast<size_t>(k)].i)));
            mv.versaoCores = m_versaoNos;
        }
        for (size_t j = 0; j < mv.enlaces.size(); ++j) {
            const EnlaceDaVista& ev = membros().enlaces[static_cast<size_t>(mv.enlaces[j])];
            const Enlace& enlace = m.enlaces.at(ev.i);
            const No& na = m.nos.at(ev.a);
            const No& nb = m.nos.at(ev.b);
            const QPointF a = centroNo(na);
            const QPointF b = centroNo(nb);
            const double r = alcanceFixo(enlace);
            if (retanguloDoEnlace(a, b).adjusted(-r, -r, r, r).intersects(visivel))
                desenharEnlaceFixo(p, enlace, na, nb, &mv.cores[j]);
            if (enlace.monitorar && caixaRotuloEnlace(base, enlace, (a + b) / 2).intersects(visivel))
                desenharRotuloMovel(p, enlace, ev);
        }
    }
    desenharAnimadosDoGesto(p, visivel);
    p.restore();

    if (esparsas)
        CompositorCamadas::porCamada(p, m_arrastoNos, escrita, nullptr, QPoint());
    else
        porDeslizante(m_gestoNos);
    if (arrasto)
        desenharGrupoDoArrasto(p, conteudo, escrita);
    desenharSobreposicoes(p, arrasto);
}

QRectF TelaMapa::visivelNaPintura(const QPainter& p) const
{
    const QRectF visivel = retanguloVisivel();
    const QPaintEngine* motor = p.paintEngine();
    const QRegion sistema = motor ? motor->systemClip() : QRegion();
    if (sistema.isEmpty())
        return visivel;
    // O recorte do sistema está no dispositivo; o pintor ainda sem a vista.
    bool inversivel = false;
    const QTransform paraTela = p.deviceTransform().inverted(&inversivel);
    if (!inversivel)
        return visivel;
    const QRectF tela = paraTela.mapRect(QRectF(sistema.boundingRect()));
    return visivel.intersected(QRectF(paraMundo(tela.topLeft()), tela.size() / m_escala));
}

QRect TelaMapa::retanguloDoArrasto() const
{
    const MoveisDoGesto& mv = m_moveis;
    if (!m_gesto.eh(Gesto::ArrastandoNos) || !m_gesto.moveu || !mv.validos || mv.nos.empty())
        return rect();
    const Mapa& m = mapaDaVista();
    const MembrosDaVista& ix = membros();
    // As mesmas folgas das camadas: a do contorno de seleção nos nós e, nos
    // enlaces, a do índice, que cobre decoração e rótulo.
    const double folga = std::max(FOLGA_NO, 2 * FOLGA_CONTORNO_SELECAO / m_escala);
    QRectF mundo;
    for (int i : mv.nos)
        mundo |= caixaNo(m.nos.at(i)).adjusted(-folga, -folga, folga, folga);
    for (const std::vector<int>* lista : {&mv.enlaces, &mv.internos})
        for (int k : *lista) {
            const EnlaceDaVista& ev = ix.enlaces[static_cast<size_t>(k)];
            mundo |= retanguloDoEnlace(centroNo(m.nos.at(ev.a)), centroNo(m.nos.at(ev.b)))
                         .adjusted(-FOLGA_ENLACE, -FOLGA_ENLACE, FOLGA_ENLACE, FOLGA_ENLACE);
        }
    return naTela(mundo);
}

// Os nós que se movem, com os contornos de seleção deles: andam juntos, o
// mesmo passo (arranjo::passoDoGrupo), então saem de uma camada só, pintada
// no lugar de partida e posta a cada quadro no lugar de agora. Com o passo do
// mouse em pixels inteiros ela serve o arrasto inteiro.
void TelaMapa::desenharGrupoDoArrasto(QPainter& p, quint64 conteudo, const EscritaDireta& escrita)
{
    const MoveisDoGesto& mv = m_moveis;
    if (mv.nos.empty())
        return;
    const QPointF desvio = desvioDoArrasto();
    auto desenho = [&](QPainter& q) {
        for (int i : mv.nos) {
            const No partida = noNaPartida(i);
            CompositorCamadas::desenharPronto(q, m_nosProntos[partida.chave], chaveDoNo(partida), caixaNo(partida),
                                              [this, &partida](QPainter& r) { desenharNo(r, partida); },
                                              &m_bytesItens);
        }
        q.setPen(canetaDaSelecao());
        q.setBrush(Qt::NoBrush);
        for (int i : mv.nos) {
            const No partida = noNaPartida(i);
            if (m_selecao.contains(partida.chave))
                q.drawRect(contornoDeSelecao(partida));
        }
    };
    p.save();
    p.translate(m_deslocamento);
    p.scale(m_escala, m_escala);
    p.translate(desvio);
    if (m_compositor.prepararCamada(p, m_arrastoGrupo, qHashMulti(conteudo, m_tema.destaque.rgba()), mv.caixaGrupo, desenho))
        CompositorCamadas::porCamada(p, m_arrastoGrupo, escrita, nullptr, QPoint());
    else
        desenho(p);
    p.restore();
}

// Girando a roda: o primeiro quadro dela é pintado inteiro (com a margem do
// pan em volta, que aparece ao afastar) numa imagem só, e os seguintes a põem
// em escala até a roda parar, como a camada de uma vista só. As decorações
// ficam paradas nela: pintá-las ao vivo custaria mais que o quadro de
// repouso, e a roda para em 150 ms.
void TelaMapa::pintarRoda(QPainter& p, quint64 conteudo)
{
    const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const double margem = MARGEM_DO_PAN / dpr;
    QuadroDaRoda& q = m_quadroDaRoda;
    const QSize dispositivo = (QSizeF(size()) * dpr).toSize() + QSize(2 * MARGEM_DO_PAN, 2 * MARGEM_DO_PAN);
    if (!q.valido || q.conteudo != conteudo || q.imagem.size() != dispositivo) {
        // A roda muda a escala: as camadas do pan seriam refeitas de qualquer jeito.
        m_gestoFixa.limpar();
        m_gestoNos.limpar();
        if (q.imagem.size() != dispositivo)
            q.imagem = QImage(dispositivo, QImage::Format_RGB32);
        q.imagem.setDevicePixelRatio(dpr);
        const QRectF area(-margem, -margem, width() + 2 * margem, height() + 2 * margem);
        QPainter r(&q.imagem);
        r.translate(margem, margem);
        r.save();
        desenharFixaDoGesto(r, area);
        r.restore();
        r.save();
        r.translate(m_deslocamento);
        r.scale(m_escala, m_escala);
        desenharAnimadosDoGesto(r, QRectF(paraMundo(area.topLeft()), area.size() / m_escala));
        r.restore();
        desenharNosDoGesto(r, area);
        r.end();
        q.valido = true;
        q.conteudo = conteudo;
        q.escala = m_escala;
        q.deslocamento = m_deslocamento;
    }
    p.save();
    p.resetTransform();
    const double k = m_escala / q.escala;
    if (k != 1 || m_deslocamento != q.deslocamento)
        p.fillRect(rect(), corDoFundo(m_prefs, m_tema));
    p.translate(m_deslocamento);
    p.scale(k, k);
    p.translate(-q.deslocamento);
    // Sem filtro: é só enquanto a roda gira, e com filtro a imagem em escala
    // custaria mais que o quadro de repouso.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPointF(-margem, -margem), q.imagem);
    p.restore();
    desenharSobreposicoes(p);
}

// As decorações animadas, ao vivo, no que toca 'visivel' (unidades do mapa,
// com o pintor nelas); as dos enlaces que se movem com a caixa de agora.
void TelaMapa::desenharAnimadosDoGesto(QPainter& p, const QRectF& visivel)
{
    const Mapa& m = mapaDaVista();
    for (const AnimadoDoGesto& an : m_animados) {
        const EnlaceDaVista& ev = membros().enlaces[static_cast<size_t>(an.k)];
        const Enlace& enlace = m.enlaces.at(ev.i);
        const No& na = m.nos.at(ev.a);
        const No& nb = m.nos.at(ev.b);
        if (!an.movel) {
            if (an.caixa.intersects(visivel))
                desenharEnlaceAnimado(p, enlace, na, nb, &an.cobertura, &an.cor, an.animacao);
            continue;
        }
        QRectF caixa;
        if (!caixaAnimada(enlace, na, nb, an.animacao, &caixa) || !caixa.intersects(visivel))
            continue;
        // Cobertura de agora: só os cartões das duas pontas, no lugar de
        // agora. É só o que se poupa de pintar (a camada de nós e a do grupo
        // vêm por cima), e as pontas são onde a decoração nasce e morre;
        // buscar a cada quadro os outros cartões sob um enlace que anda
        // custaria mais que pintar o pouco que eles cobrem.
        Cobertura cobertura;
        cobertura.mudaDeDirecao = m_moveis.movel[static_cast<size_t>(ev.a)] != m_moveis.movel[static_cast<size_t>(ev.b)];
        QRectF interno;
        for (int i : {ev.a, ev.b})
            if (opacoNoGesto(i, &interno) && interno.intersects(caixa))
                cobertura.opacos.append(interno);
        desenharEnlaceAnimado(p, enlace, na, nb, &cobertura, &an.cor, an.animacao);
    }
}

bool TelaMapa::prepararCamadasDoArrasto(QPainter& p, quint64 conteudo, QPoint* cantoNos)
{
    const QRectF tela(0, 0, width(), height());
    p.save();
    p.resetTransform();
    // A de nós primeiro: a de baixo guarda só o que fica fora do opaco dela.
    const bool prontas =
        m_compositor.prepararCamada(p, m_arrastoNos, conteudo, tela,
                                    [&](QPainter& q) { desenharNosDoGesto(q, tela); })
        && CamadaEsparsa::cantoNoDispositivo(p, m_arrastoNos.razao, m_arrastoNos.posicao, cantoNos)
        && m_compositor.prepararCamada(p, m_arrastoFixa, conteudo, tela,
                                       [&](QPainter& q) { desenharFixaDoGesto(q, tela); }, -1, &m_arrastoNos);
    p.restore();
    return prontas;
}

void TelaMapa::esquecerCamadasDoArrasto()
{
    m_arrastoFixa = Camada();
    m_arrastoNos = Camada();
    m_arrastoGrupo = Camada();
    m_arrastoInternos = Camada();
}

// O rótulo de um enlace com uma ponta andando: o meio anda metade do passo
// do mouse, então a imagem pronta do rótulo (feita no lugar de partida) é
// levada pelo pixel inteiro mais perto do lugar de agora em vez de ser
// refeita a cada quadro na fração nova; solto o nó, o quadro de repouso o
// põe no lugar exato.
void TelaMapa::desenharRotuloMovel(QPainter& p, const Enlace& enlace, const EnlaceDaVista& ev)
{
    const Mapa& m = mapaDaVista();
    auto centroNaPartida = [&](int i) {
        const No& n = m.nos.at(i);
        if (!m_moveis.movel[static_cast<size_t>(i)])
            return centroNo(n);
        return centroNo(n) - QPointF(n.x, n.y) + m_moveis.partida[static_cast<size_t>(i)];
    };
    const QPointF partida = (centroNaPartida(ev.a) + centroNaPartida(ev.b)) / 2;
    const QPointF agora = (centroNo(m.nos.at(ev.a)) + centroNo(m.nos.at(ev.b))) / 2;
    const QPointF naTela = (agora - partida) * m_escala;
    const QPointF passo(std::round(naTela.x()), std::round(naTela.y()));
    p.save();
    p.translate(passo / m_escala);
    desenharRotuloEnlace(p, enlace, partida);
    p.restore();
}

// Os enlaces de pontas que andam juntas, na ordem da lista: uma camada só,
// pintada no lugar de partida e levada até o lugar de agora. Com o passo do
// mouse em pixels inteiros ela serve o arrasto inteiro.
void TelaMapa::desenharInternosDoGesto(QPainter& p, const QRectF& visivel, const EscritaDireta& escrita)
{
    MoveisDoGesto& mv = m_moveis;
    if (mv.internos.empty())
        return;
    const Mapa& m = mapaDaVista();
    const QPointF desvio = desvioDoArrasto();
    if (!mv.caixaInternos.translated(desvio).intersects(visivel))
        return;
    auto desenho = [this, &m, &mv](QPainter& q) {
        for (int k : mv.internos) {
            const EnlaceDaVista& ev = membros().enlaces[static_cast<size_t>(k)];
            const Enlace& enlace = m.enlaces.at(ev.i);
            const No na = noNaPartida(ev.a);
            const No nb = noNaPartida(ev.b);
            desenharEnlaceFixo(q, enlace, na, nb);
            if (enlace.monitorar)
                desenharRotuloEnlace(q, enlace, (centroNo(na) + centroNo(nb)) / 2);
        }
    };
    p.save();
    p.translate(desvio);
    // Maior que a tela (muito perto, seleção espalhada), a camada pesaria
    // mais que pintar direto. Guardada só no que tem pixels: são linhas finas
    // numa caixa quase toda vazia.
    const QRectF naTela = p.worldTransform().mapRect(mv.caixaInternos);
    if (naTela.width() * naTela.height() <= double(width()) * height()
        && m_compositor.prepararCamada(p, m_arrastoInternos, qHashMulti(mv.geracao, m_versaoNos, m_chaveFonte),
                                       mv.caixaInternos, desenho))
        CompositorCamadas::porCamada(p, m_arrastoInternos, escrita, nullptr, QPoint());
    else
        desenho(p);
    p.restore();
}

QRegion TelaMapa::regiaoAnimada(double agora)
{
    // Sem camadas ainda (nenhum quadro pintado na vista de agora), a tela toda.
    if (!m_camadas.valida)
        return QRegion(rect());
    // Poucos retângulos vão como estão; muitos, pela caixa de todos (uma
    // região com milhares de retângulos custa mais que pintar a caixa). A
    // região tem de caber na escrita direta, senão as camadas vão pelo pintor.
    constexpr int MAXIMO_RETANGULOS = EscritaDireta::MAXIMO_RECORTES / 2;
    // Quantas caixas se juntam antes de desistir delas (juntar custa o
    // quadrado disto).
    constexpr int MAXIMO_CAIXAS = 4 * MAXIMO_RETANGULOS;
    CaixasSujas retangulos;
    CaixasSujas porPedaco; // a caixa do que cada parte suja
    QRect uniao;
    CaixasSujas caixas;
    for (PedacoEnlace& pd : m_camadas.pedacos) {
        pd.pedidaNoTique = false;
        if (pd.parte != ParteAnimada)
            continue;
        // Uma decoração que ainda não andou um pixel desde o último quadro
        // dela sairia igual: fica como está.
        if (pd.msPorPixel > 0 && pd.pintadoEm >= 0 && agora - pd.pintadoEm < pd.msPorPixel)
            continue;
        pd.pedidaNoTique = true;
        // O que anda por partes (as cabeças da corrente, os pulsos da fibra)
        // suja só onde estava no último quadro e onde está agora.
        caixas.clear();
        if (!(pd.pintadoEm >= 0 && caixasAndadas(pd, pd.pintadoEm, pd.pintadoEm, &caixas)
              && caixasAndadas(pd, agora, agora, &caixas))) {
            caixas.clear();
            caixas.append(caixaNaTela(pd));
        }
        regiaosuja::juntarVizinhas(caixas);
        QRect daParte;
        for (const QRect& q : std::as_const(caixas)) {
            daParte |= q;
            if (retangulos.size() <= MAXIMO_CAIXAS)
                retangulos.append(q);
        }
        uniao |= daParte;
        if (!daParte.isEmpty() && porPedaco.size() <= MAXIMO_CAIXAS)
            porPedaco.append(daParte);
    }
    if (retangulos.size() > MAXIMO_CAIXAS)
        return QRegion(uniao);
    regiaosuja::juntarVizinhas(retangulos);
    if (retangulos.size() <= MAXIMO_RETANGULOS) {
        const QRegion regiao = regiaosuja::regiao(retangulos);
        // As faixas da região passam dos retângulos que a escrita direta
        // acompanha: vale a caixa de cada parte.
        if (regiao.rectCount() <= EscritaDireta::MAXIMO_RECORTES)
            return regiao;
    }
    if (porPedaco.size() > MAXIMO_CAIXAS)
        return QRegion(uniao);
    regiaosuja::juntarVizinhas(porPedaco);
    const QRegion partes = regiaosuja::regiao(porPedaco);
    return partes.rectCount() > EscritaDireta::MAXIMO_RECORTES ? QRegion(uniao) : partes;
}

namespace {

bool regiaoContem(const QRegion& regiao, const QRect& q)
{
    return regiao.boundingRect().contains(q) && (regiao.rectCount() == 1 || (QRegion(q) - regiao).isEmpty());
}

}

void TelaMapa::anotarQuadro(PedacoEnlace& pd, const QRegion& regiao, double agora) const
{
    if (!andaPorPartes(pd.animacao) && !(pd.msPorPixel > 0))
        return;
    // Repintada a caixa inteira (o quadro todo, quase sempre), nada do que a
    // parte deixou antes ficou: nem é preciso saber das caixas.
    const QRect inteira = caixaNaTela(pd);
    if (regiaoContem(regiao, inteira)) {
        pd.pintadoEm = agora;
        return;
    }
    // O que está na tela dela agora e o que podia estar antes deste quadro (as
    // caixas do último quadro, ou a caixa inteira) precisam ter sido repintados.
    CaixasSujas caixas;
    const bool conhecidas = pd.pintadoEm >= 0 && caixasAndadas(pd, agora, agora, &caixas)
        && caixasAndadas(pd, pd.pintadoEm, pd.pintadoEm, &caixas);
    if (!conhecidas) {
        pd.pintadoEm = -1;
        return;
    }
    for (const QRect& q : caixas) {
        if (!regiaoContem(regiao, q)) {
            // Pintada em parte: a tela pode ter pedaços deste instante e do
            // anterior; o próximo tique repinta a caixa inteira.
            pd.pintadoEm = -1;
            return;
        }
    }
    pd.pintadoEm = agora;
}

bool TelaMapa::andaPorPartes(Animacao animacao)
{
    return animacao == Animacao::Corrente || animacao == Animacao::Corrente100 || animacao == Animacao::Pulsos;
}

bool TelaMapa::caixasAndadas(const PedacoEnlace& pd, double t0, double t1, CaixasSujas* saida) const
{
    if (!andaPorPartes(pd.animacao))
        return false;
    CaixasDecoracao mundo;
    if (pd.animacao == Animacao::Pulsos)
        caixasPulsosFibra(pd.p0, pd.p1, pd.nivelAnim, t0, t1, &mundo);
    else
        caixasCorrenteCabo(pd.p0, pd.p1, pd.largura, pd.nivelAnim, t0, t1, &mundo);
    for (const QRectF& r : mundo) {
        const QRect q = naTela(r);
        if (!q.isEmpty())
            saida->append(q);
    }
    return true;
}

QRect TelaMapa::caixaNaTela(const PedacoEnlace& pedaco) const
{
    return naTela(pedaco.caixa);
}

QRect TelaMapa::naTela(const QRectF& mundo) const
{
    // O antialiasing toca pixels a até 1,5 pixel da forma.
    constexpr double MARGEM_AA = 1.5;
    const QRectF r(mundo.topLeft() * m_escala + m_deslocamento, mundo.size() * m_escala);
    return r.adjusted(-MARGEM_AA, -MARGEM_AA, MARGEM_AA, MARGEM_AA).toAlignedRect() & rect();
}

qint64 TelaMapa::memoriaDasCamadas() const
{
    qint64 t = m_camadaFundo.faixas.bytes() + m_camadaFundo.inteira.sizeInBytes() + m_camadaGrade.faixas.bytes()
        + m_camadaGrade.inteira.sizeInBytes() + m_camadaNos.faixas.bytes()
        + m_camadaNos.inteira.sizeInBytes() + m_compositor.bytesRascunho() + m_recorteTique.bytes();
    for (const Camada& c : m_camadas.fixas)
        t += c.faixas.bytes() + c.inteira.sizeInBytes();
    for (const Camada* c : {&m_arrastoFixa, &m_arrastoNos, &m_arrastoGrupo, &m_arrastoInternos})
        t += c->faixas.bytes() + c->inteira.sizeInBytes();
    return t + m_gestoFixa.bytes() + m_gestoNos.bytes() + m_quadroDaRoda.imagem.sizeInBytes();
}

}
