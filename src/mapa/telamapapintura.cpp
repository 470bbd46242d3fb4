// A tela do mapa no quadro de repouso: o paintEvent, as camadas guardadas dos
// enlaces e o que vai por cima delas. O desenho de cada item sozinho fica em
// telamapadesenho.cpp.
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

#include "mapa/apoiotelamapa.h"
#include "mapa/desenhoenlace.h"
#include "mapa/escritadireta.h"
#include "mapa/geometriamapa.h"
#include "mapa/gradeniveis.h"
#include "mapa/minimapa.h"
#include "mapa/telamapa.h"

namespace zarn {

using namespace apoiomapa;

namespace {

// Teto do que as camadas fixas dos enlaces guardam (só os pixels com conteúdo;
// um nível de linhas finas ocupa bem menos que a tela inteira).
constexpr qint64 MEMORIA_CAMADAS = 24 * 1024 * 1024;
// O recorte das camadas para o quadro do tique vale até esta fração da tela.
constexpr qint64 MAIOR_FRACAO_RECORTE = 4;

QColor comAlfa(const QColor& cor, int alfa)
{
    QColor c = cor;
    c.setAlpha(alfa);
    return c;
}

}

void TelaMapa::paintEvent(QPaintEvent* evento)
{
    m_quadroAnimadoPedido = false;
    // O instante do quadro: o do tique que o pediu, senão o de agora.
    const bool doTique = m_faseDoTique >= 0;
    const double agora = doTique ? m_faseDoTique : relogioAnimacao();
    m_faseDoTique = -1;
    QRegion regiaoDoTique;
    regiaoDoTique.swap(m_regiaoDoTique);
    retomarAnimacao();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    m_chaveFonte = qHash(m_chaveFonteQuadro.de(p.font()));
    if (pintaPeloGesto()) {
        m_faseDoQuadro = agora;
        pintarGesto(p);
        m_faseDoQuadro = -1;
        p.end();
        if (m_minimapa)
            m_minimapa->sincronizar();
        return;
    }

    // O gesto acabou: as camadas do arrasto não servem mais. (A do grupo e a
    // dos enlaces internos são feitas mesmo quando as outras não cabem.)
    if (m_arrastoNos.chave != 0 || m_arrastoFixa.chave != 0 || m_arrastoGrupo.chave != 0
        || m_arrastoInternos.chave != 0)
        esquecerCamadasDoArrasto();

    p.save();
    p.translate(m_deslocamento);
    p.scale(m_escala, m_escala);

    const Mapa& m = mapaDaVista();
    const QRectF visivel = retanguloVisivel();
    const bool temArea = width() > 0 && height() > 0 && m_escala > 0;
    // As partes animadas dos enlaces são pintadas só onde a tela pediu (o
    // hint que se move, por exemplo, só suja um pedaço).
    const QRect exposto = evento->rect();
    const QRectF sujo = QRectF(paraMundo(exposto.topLeft()), QSizeF(exposto.size()) / m_escala).intersected(visivel);
    const QTransform mundo = p.worldTransform();
    const QRectF tela(0, 0, width(), height());
    const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;

    // Tudo o que muda o desenho fixo dos enlaces: a versão do conteúdo (mapa,
    // estado, tema), as preferências de animação, a fonte e a vista.
    // O estado ao vivo não entra: ele remenda as camadas (m_remendo).
    const quint64 chave = qHashMulti(m_versaoCamadas, m_chaveFonte, m_redeAtual, m_escala, m_deslocamento.x(),
                                     m_deslocamento.y(), width(), height(), dpr, m_prefs.animacao,
                                     m_prefs.intensidade, m_prefs.velocidade, m_prefs.por_dados, m_prefs.limiar,
                                     m_prefs.banda_cheia);
    const QTransform paraDispositivo = p.deviceTransform();
    const QSize dispositivo(static_cast<int>(std::ceil(width() * dpr)), static_cast<int>(std::ceil(height() * dpr)));
    RegioesDoRemendo remendo;
    if (!temArea || !m_camadas.valida || m_camadas.chave != chave) {
        // Refeitas por outro motivo: a camada de nós, cuja chave não vê tudo
        // o que a dos enlaces vê, também sai do estado de agora.
        if (m_remendo.pendente())
            m_camadaNos.chave = 0;
        m_remendo.limpar();
        if (!temArea)
            m_camadas = CamadasEnlaces();
        else
            montarCamadasEnlaces(paraDispositivo, dispositivo, chave);
    } else if (m_remendo.pendente()) {
        remendarPedacos(paraDispositivo, dispositivo, &remendo);
        m_remendo.limpar();
    }
    CamadasEnlaces& c = m_camadas;
    const QRegion regiaoExposta = evento->region();
    // O quadro que o tique pediu, com a região dele inteira: cada parte que
    // ele pediu sai inteira, onde estava e onde está, sem conferir caixa por caixa.
    const bool tiqueInteiro = doTique && c.valida && c.chave == m_chaveDoTique
        && (regiaoDoTique - regiaoExposta).isEmpty();
    m_faseDoQuadro = agora;
    auto desenharNivel = [this, &c](QPainter& q, int nivel) {
        if (nivel < static_cast<int>(c.porNivel.size()))
            for (int i : c.porNivel[static_cast<size_t>(nivel)])
                desenharPedaco(q, c.pedacos[static_cast<size_t>(i)]);
    };
    // No remendo, só os pedaços que tocam a região dele.
    auto desenharNivelNoRemendo = [this, &c, &paraDispositivo](QPainter& q, int nivel, const GradeRemendo& g) {
        if (nivel < static_cast<int>(c.porNivel.size()))
            for (int i : c.porNivel[static_cast<size_t>(nivel)]) {
                const PedacoEnlace& pd = c.pedacos[static_cast<size_t>(i)];
                if (g.toca(noDispositivoParaRemendo(paraDispositivo, pd.caixa)))
                    desenharPedaco(q, pd);
            }
    };

    // Os passos do quadro, de baixo para cima: o fundo com o primeiro nível
    // dos enlaces (fundo, grade e limite só mudam com a vista), os níveis de
    // cima (animados ao vivo, fixos prontos) e a camada de nós.
    struct Passo {
        Camada* camada = nullptr;
        quint64 conteudo = 0;
        QRectF area;
        bool naTela = false;
        bool fixo = false; // nível fixo dos enlaces: guardado só até o teto de memória
        std::function<void(QPainter&)> desenho;
        int animado = -1;
        // O remendo do estado ao vivo: onde, o que pintar ali e o que a
        // camada tem por baixo (a grade, na de baixo).
        const GradeRemendo* remendo = nullptr;
        std::function<void(QPainter&)> desenhoRemendo;
        const Camada* base = nullptr;
    };
    std::vector<Passo> passos;
    const QColor fundo = corDoFundo(m_prefs, m_tema);
    // O fundo, a grade e o limite só mudam com a vista; a consulta de estado
    // refaz a camada de baixo a cada poucos segundos (rótulos, cores), e
    // riscar a grade de novo a cada vez custaria mais que o resto dela.
    const QRectF extensao = extensaoDoMapa();
    const quint64 conteudoGrade = qHashMulti(fundo.rgba(), m_prefs.grade, m_tema.grade.rgba(), extensao.x(),
                                             extensao.y(), extensao.width(), extensao.height(), m_escala,
                                             m_deslocamento.x(), m_deslocamento.y());
    const CompositorCamadas::Desenho desenhoGrade = [&](QPainter& q) {
        q.fillRect(tela, fundo);
        q.save();
        q.setTransform(mundo, true);
        if (m_prefs.grade)
            desenharGrade(q, visivel);
        desenharLimiteDoMapa(q, visivel);
        q.restore();
    };
    bool gradePronta = false;
    if (temArea) {
        p.save();
        p.resetTransform();
        gradePronta = m_compositor.prepararCamada(p, m_camadaGrade, conteudoGrade, tela, desenhoGrade);
        p.restore();
    }
    {
        Passo passo;
        passo.camada = &m_camadaFundo;
        passo.conteudo = qHashMulti(conteudoGrade, c.chave);
        passo.area = tela;
        passo.naTela = true;
        if (remendo.ativo) {
            if (gradePronta) {
                passo.remendo = &remendo.niveis[0];
                passo.base = &m_camadaGrade;
                passo.desenhoRemendo = [&](QPainter& q) {
                    q.save();
                    q.setTransform(mundo, true);
                    desenharNivelNoRemendo(q, 0, remendo.niveis[0]);
                    q.restore();
                };
            } else {
                m_camadaFundo.chave = 0;
            }
        }
        passo.desenho = [&](QPainter& q) {
            const EscritaDireta escritaGrade(q);
            QPoint canto;
            if (gradePronta && escritaGrade.valida()
                && CamadaEsparsa::cantoNoDispositivo(q, m_camadaGrade.razao, m_camadaGrade.posicao, &canto))
                m_camadaGrade.faixas.por(escritaGrade, canto);
            else
                desenhoGrade(q);
            q.save();
            q.setTransform(mundo, true);
            desenharNivel(q, 0);
            q.restore();
        };
        passos.push_back(passo);
    }
    for (int nivel = 1; nivel < static_cast<int>(c.porNivel.size()); ++nivel) {
        const std::vector<int>& pedacos = c.porNivel[static_cast<size_t>(nivel)];
        if (pedacos.empty()) {
            // Um nível fixo que o remendo esvaziou não acompanha os remendos seguintes.
            if (nivel % 2 == 0)
                m_camadas.fixas[static_cast<size_t>(nivel / 2 - 1)] = Camada();
            continue;
        }
        Passo passo;
        if (nivel % 2 == 1) {
            passo.animado = nivel;
        } else {
            QRectF area;
            for (int i : pedacos)
                area = area.united(c.pedacos[static_cast<size_t>(i)].caixa);
            area = areaDoNivelFixo(static_cast<size_t>(nivel / 2 - 1), area.intersected(visivel));
            Camada& fixa = m_camadas.fixas[static_cast<size_t>(nivel / 2 - 1)];
            if (area.isEmpty()) {
                // Sem o que pintar agora, ela não acompanha os remendos.
                fixa = Camada();
                continue;
            }
            passo.camada = &fixa;
            passo.fixo = true;
            passo.conteudo = qHashMulti(c.chave, nivel);
            passo.area = area;
            passo.desenho = [&desenharNivel, nivel](QPainter& q) { desenharNivel(q, nivel); };
            if (remendo.ativo) {
                const GradeRemendo* g = &remendo.niveis[static_cast<size_t>(nivel)];
                passo.remendo = g;
                passo.desenhoRemendo = [&desenharNivelNoRemendo, nivel, g](QPainter& q) {
                    desenharNivelNoRemendo(q, nivel, *g);
                };
            }
        }
        passos.push_back(passo);
    }
    // Cartões e rótulos prontos têm teto de memória: de perto, num sítio
    // grande, cada imagem pesa e o passeio pela vista juntaria milhares.
    if (m_bytesItens > MEMORIA_ITENS_PRONTOS) {
        m_nosProntos.clear();
        m_rotulosProntos.clear();
        m_bytesItens = 0;
    }
    {
        // A camada de nós é sempre inteira: fica guardada para os quadros seguintes.
        Passo passo;
        passo.camada = &m_camadaNos;
        passo.conteudo = qHashMulti(m_versaoCamadas, m_chaveFonte, m_redeAtual, m_escala, m_deslocamento.x(),
                                    m_deslocamento.y());
        passo.area = tela;
        passo.naTela = true;
        // Com 'g', só os nós cuja folga toca a região do remendo.
        auto desenharNos = [&](QPainter& q, const GradeRemendo* g) {
            q.setTransform(mundo, true);
            if (!temArea)
                return;
            std::vector<int> todos;
            std::vector<int> nenhum;
            candidatos(visivel.adjusted(-FOLGA_NO, -FOLGA_NO, FOLGA_NO, FOLGA_NO), todos, nenhum);
            for (int i : todos) {
                const No& no = m.nos.at(i);
                const QRectF caixa = caixaNo(no);
                const QRectF folga = caixa.adjusted(-FOLGA_NO, -FOLGA_NO, FOLGA_NO, FOLGA_NO);
                if (!folga.intersects(visivel))
                    continue;
                if (g && !g->toca(noDispositivoParaRemendo(paraDispositivo, folga)))
                    continue;
                CompositorCamadas::desenharPronto(q, m_nosProntos[no.chave], chaveDoNo(no), caixa,
                               [this, &no](QPainter& r) { desenharNo(r, no); }, &m_bytesItens);
            }
        };
        passo.desenho = [desenharNos](QPainter& q) { desenharNos(q, nullptr); };
        if (remendo.ativo) {
            passo.remendo = &remendo.nos;
            passo.desenhoRemendo = [desenharNos, &remendo](QPainter& q) { desenharNos(q, &remendo.nos); };
        }
        passos.push_back(passo);
    }
    // O remendo da camada de nós vem antes de tudo: o opaco dela decide o
    // que as de baixo guardam.
    {
        const Passo& nos = passos.back();
        if (nos.remendo && !nos.remendo->vazia()) {
            p.save();
            p.resetTransform();
            bool opacoMudou = false;
            const bool remendada = m_compositor.remendarCamada(p, m_camadaNos, nos.conteudo, nos.area,
                                                               nos.remendo->regiao(), nos.desenhoRemendo, nullptr,
                                                               nullptr, &opacoMudou);
            // Sob o opaco dos cartões as camadas de baixo não guardam nada:
            // onde ele muda, elas são refeitas também.
            if (opacoMudou || !remendada)
                for (GradeRemendo& g : remendo.niveis)
                    g.juntar(remendo.nos);
            p.restore();
        }
    }

    // As camadas vão direto nos pixels, pelas faixas que têm conteúdo. A de
    // nós fica pronta antes de tudo: onde ela é opaca cobre o resto, e ali as
    // camadas de baixo nem são postas.
    const EscritaDireta escrita(p);
    QPoint cantoNos;
    bool sobNos = false;
    if (escrita.valida()) {
        const Passo& nos = passos.back();
        p.save();
        p.resetTransform();
        sobNos = m_compositor.prepararCamada(p, m_camadaNos, nos.conteudo, nos.area, nos.desenho)
            && CamadaEsparsa::cantoNoDispositivo(p, m_camadaNos.razao, m_camadaNos.posicao, &cantoNos);
        p.restore();
    }

    // Primeiro cada camada fica pronta (refeita ou remendada, se for o
    // caso), de baixo para cima; depois o quadro as põe na mesma ordem.
    std::vector<char> pronta(passos.size(), 0);
    std::vector<CompositorCamadas::Recorte::Posta> postas;
    // Sob a camada de nós, o que os cartões cobrem nem é guardado nem posto.
    auto sobDe = [&](const Camada* camada) -> const Camada* {
        return sobNos && camada != &m_camadaNos ? &m_camadaNos : nullptr;
    };
    bool todasPostas = escrita.valida();
    for (size_t i = 0; i < passos.size(); ++i) {
        const Passo& passo = passos[i];
        if (passo.animado >= 0)
            continue;
        p.save();
        if (passo.naTela)
            p.resetTransform();
        Camada* camada = passo.camada;
        qint64 teto = -1;
        if (passo.fixo) {
            teto = MEMORIA_CAMADAS;
            for (const Camada& outra : c.fixas)
                if (&outra != camada)
                    teto -= outra.faixas.bytes();
        }
        if (passo.remendo && camada != &m_camadaNos && !passo.remendo->vazia())
            m_compositor.remendarCamada(p, *camada, passo.conteudo, passo.area, passo.remendo->regiao(),
                                        passo.desenhoRemendo, passo.base, sobDe(camada));
        pronta[i] = m_compositor.prepararCamada(p, *camada, passo.conteudo, passo.area, passo.desenho, teto,
                                                sobDe(camada));
        p.resetTransform();
        QPoint canto;
        if (pronta[i] && CamadaEsparsa::cantoNoDispositivo(p, camada->razao, camada->posicao, &canto))
            postas.push_back({camada, canto});
        else
            todasPostas = false;
        p.restore();
    }
    // O quadro do tique cai todo na área das decorações que andam: as
    // camadas saem do recorte delas nessa área.
    bool doRecorte = false;
    if (todasPostas && doTique) {
        QRect area;
        for (const PedacoEnlace& pd : c.pedacos)
            if (pd.parte == ParteAnimada)
                area |= caixaNaTela(pd);
        // Na imagem em que o pintor escreve (a da janela inteira, às vezes).
        p.save();
        p.resetTransform();
        const QRect noDispositivo = p.deviceTransform().mapRect(QRectF(area)).toAlignedRect()
            & p.deviceTransform().mapRect(QRectF(tela)).toAlignedRect();
        p.restore();
        // Grande demais (enlaces animados espalhados pela tela), o recorte
        // pesaria o que as camadas pesam.
        const bool pequeno = qint64(noDispositivo.width()) * noDispositivo.height()
            <= qint64(dispositivo.width()) * dispositivo.height() / MAIOR_FRACAO_RECORTE;
        if (!pequeno)
            m_recorteTique.limpar();
        else if (m_recorteTique.preparar(noDispositivo, postas, sobNos ? &m_camadaNos : nullptr, cantoNos))
            doRecorte = m_recorteTique.cobre(escrita);
    }

    // De baixo para cima.
    size_t posta = 0;
    for (size_t i = 0; i < passos.size(); ++i) {
        const Passo& passo = passos[i];
        if (passo.animado >= 0) {
            if (sujo.isEmpty())
                continue;
            // Milhares de pedaços afastado: a conta vai aqui, sem a chamada
            // geral do QRectF (as caixas já são normalizadas e não vazias).
            const double x0 = sujo.left();
            const double x1 = sujo.right();
            const double y0 = sujo.top();
            const double y1 = sujo.bottom();
            for (int k : c.porNivel[static_cast<size_t>(passo.animado)]) {
                PedacoEnlace& pd = c.pedacos[static_cast<size_t>(k)];
                const QRectF& q = pd.caixa;
                if (!(q.left() < x1 && x0 < q.right() && q.top() < y1 && y0 < q.bottom()))
                    continue;
                desenharPedaco(p, pd);
                if (tiqueInteiro && pd.pedidaNoTique)
                    pd.pintadoEm = agora;
                else
                    anotarQuadro(pd, regiaoExposta, agora);
            }
            continue;
        }
        if (doRecorte) {
            m_recorteTique.por(escrita, posta++);
            continue;
        }
        p.save();
        if (passo.naTela)
            p.resetTransform();
        if (!pronta[i])
            passo.desenho(p);
        else
            CompositorCamadas::porCamada(p, *passo.camada, escrita, sobDe(passo.camada), cantoNos);
        p.restore();
    }

    p.restore();
    m_faseDoQuadro = -1;
    desenharSobreposicoes(p);
    p.end();
    if (m_minimapa)
        m_minimapa->sincronizar();
}

void TelaMapa::desenharSobreposicoes(QPainter& p, bool semOsQueAndam)
{
    if (!m_selecao.isEmpty()) {
        const Mapa& m = mapaDaVista();
        p.save();
        p.translate(m_deslocamento);
        p.scale(m_escala, m_escala);
        p.setPen(canetaDaSelecao());
        p.setBrush(Qt::NoBrush);
        for (const QString& chave : std::as_const(m_selecao)) {
            const No* no = m.no(chave);
            if (!no || !noNaVista(*no))
                continue;
            if (semOsQueAndam && m_moveis.movel[static_cast<size_t>(no - m.nos.constData())])
                continue;
            p.drawRect(contornoDeSelecao(*no));
        }
        p.restore();
    }
    if (m_gesto.eh(Gesto::SelecionandoArea)) {
        p.setBrush(comAlfa(m_tema.destaque, 40));
        QPen caneta(m_tema.destaque, 1, Qt::DashLine);
        p.setPen(caneta);
        p.drawRect(QRectF(m_gesto.areaInicio, m_gesto.areaFim).normalized());
    }
}

QPen TelaMapa::canetaDaSelecao() const
{
    return QPen(m_tema.destaque, 2 / m_escala);
}

QRectF TelaMapa::contornoDeSelecao(const No& no) const
{
    const double folga = FOLGA_CONTORNO_SELECAO / m_escala;
    return caixaNo(no).adjusted(-folga, -folga, folga, folga);
}

bool TelaMapa::cartaoOpaco(const No& no, QRectF* interno) const
{
    // Só os cartões pintados cheios: dispositivos e objetos de retângulo
    // arredondado, círculo ou oval, numa cor sem transparência.
    if (no.ehRede || (no.so_imagem && !no.imagem.isEmpty()))
        return false;
    const QRectF r = caixaNo(no);
    QRectF dentro;
    if (no.ehObjeto && no.forma == QLatin1String("NUVEM")) {
        return false;
    } else if (no.ehObjeto && no.forma == QLatin1String("CIRCULO")) {
        const double lado = std::min(r.width(), r.height()) / std::sqrt(2.0);
        dentro = QRectF(r.center().x() - lado / 2, r.center().y() - lado / 2, lado, lado);
    } else if (no.ehObjeto && no.forma == QLatin1String("OVAL")) {
        const QSizeF t = r.size() / std::sqrt(2.0);
        dentro = QRectF(r.center().x() - t.width() / 2, r.center().y() - t.height() / 2, t.width(), t.height());
    } else {
        // O retângulo cujos cantos tocam os arcos fica inteiro dentro do arredondado.
        const double canto = (no.ehObjeto ? 10 : 9) * (1 - std::sqrt(0.5)) + 0.01;
        dentro = r.adjusted(canto, canto, -canto, -canto);
    }
    if (dentro.width() <= 0 || dentro.height() <= 0 || corDoNo(no).alpha() != 255)
        return false;
    *interno = dentro;
    return true;
}

void TelaMapa::montarCamadasEnlaces(const QTransform& paraDispositivo, const QSize& dispositivo, quint64 chave)
{
    CamadasEnlaces& c = m_camadas;
    c.valida = true;
    c.chave = chave;
    montarPedacos(c, paraDispositivo, dispositivo);
    // Uma camada por nível fixo acima do primeiro; o que havia nelas era da
    // vista anterior.
    c.fixas.resize(c.porNivel.size() / 2);
    c.areasFixas.clear();
    for (Camada& fixa : c.fixas) {
        fixa.faixas.limpar();
        fixa.inteira = QImage();
    }
}

bool TelaMapa::montarPedacos(CamadasEnlaces& c, const QTransform& paraDispositivo, const QSize& dispositivo,
                             const CamadasEnlaces* niveisDe) const
{
    c.pedacos.clear();
    c.porNivel.clear();
    c.coberturas.clear();
    c.opacos.clear();
    const Mapa& m = mapaDaVista();
    const MembrosDaVista& ix = grade();
    const QRectF visivel = retanguloVisivel();
    const double s = std::abs(paraDispositivo.m11());
    // Antialiasing: um pixel tocado fica a menos de 1,5 pixel da forma.
    const double margem = 1.5;
    std::optional<GradeNiveis> niveis;
    if (!niveisDe)
        niveis.emplace(dispositivo, 2);

    std::vector<int> nos;
    std::vector<int> enlaces;
    candidatos(visivel.adjusted(-FOLGA_NO, -FOLGA_NO, FOLGA_NO, FOLGA_NO), nos, enlaces);
    QHash<int, QRectF>& opacos = c.opacos;
    for (int i : nos) {
        QRectF interno;
        if (cartaoOpaco(m.nos.at(i), &interno)) {
            opacos.insert(i, interno);
            if (niveis)
                niveis->cobrir(paraDispositivo.mapRect(interno));
        }
    }
    if (niveisDe && opacos != niveisDe->opacos)
        return false;
    // Com os níveis de antes: o pedaço igual de antes, pela posição do enlace e pela parte.
    constexpr int PARTES = 3;
    std::vector<int> antes;
    if (niveisDe) {
        antes.assign(ix.enlaces.size() * PARTES, -1);
        for (size_t j = 0; j < niveisDe->pedacos.size(); ++j) {
            const PedacoEnlace& pd = niveisDe->pedacos[j];
            antes[static_cast<size_t>(pd.k) * PARTES + pd.parte] = static_cast<int>(j);
        }
    }
    auto nivelDe = [&](PedacoEnlace& pd, const auto& calcular) {
        if (!niveisDe) {
            pd.nivel = calcular(*niveis);
            return true;
        }
        const int j = antes[static_cast<size_t>(pd.k) * PARTES + pd.parte];
        if (j < 0 || niveisDe->pedacos[static_cast<size_t>(j)].envoltorio != pd.envoltorio)
            return false;
        pd.nivel = niveisDe->pedacos[static_cast<size_t>(j)].nivel;
        return true;
    };

    const QFont base = font();
    candidatos(visivel.adjusted(-FOLGA_ENLACE, -FOLGA_ENLACE, FOLGA_ENLACE, FOLGA_ENLACE), nos, enlaces);
    std::vector<int> vizinhos;
    std::vector<int> nenhum;
    auto juntar = [&](const PedacoEnlace& pd) {
        if (pd.nivel >= static_cast<int>(c.porNivel.size()))
            c.porNivel.resize(static_cast<size_t>(pd.nivel) + 1);
        c.porNivel[static_cast<size_t>(pd.nivel)].push_back(static_cast<int>(c.pedacos.size()));
        c.pedacos.push_back(pd);
    };
    for (int k : enlaces) {
        const EnlaceDaVista& ev = ix.enlaces[static_cast<size_t>(k)];
        const Enlace& enlace = m.enlaces.at(ev.i);
        const No& na = m.nos.at(ev.a);
        const No& nb = m.nos.at(ev.b);
        const QPointF a = centroNo(na);
        const QPointF b = centroNo(nb);

        const QColor corEnlace = corDoEnlace(enlace);
        const NivelAnim nivelEnlace = nivelAnimacaoEnlace(m_prefs, enlace);
        PedacoEnlace fixo;
        fixo.k = k;
        const double r = alcanceFixo(enlace);
        fixo.caixa = retanguloDoEnlace(a, b).adjusted(-r, -r, r, r);
        fixo.envoltorio = fixo.caixa;
        if (fixo.caixa.intersects(visivel)) {
            if (!nivelDe(fixo, [&](GradeNiveis& g) {
                    return g.nivelSegmento(paraDispositivo.map(a), paraDispositivo.map(b), r * s + margem, false);
                }))
                return false;
            fixo.aspecto = aspectoDaParteFixa(corEnlace, nivelEnlace.ligado);
            fixo.cor = corEnlace;
            juntar(fixo);
        }

        {
            QPointF p0;
            QPointF p1;
            double alcance = -1;
            const Animacao animacao = animacaoDoTipo(enlace.tipo);
            PedacoEnlace animado;
            animado.k = k;
            animado.parte = ParteAnimada;
            animado.animacao = animacao;
            if (caixaAnimada(enlace, na, nb, animacao, &animado.caixa, &p0, &p1, &alcance)
                && animado.caixa.intersects(visivel)) {
                animado.envoltorio = animado.caixa;
                if (!nivelDe(animado, [&](GradeNiveis& g) {
                        return g.nivelSegmento(paraDispositivo.map(p0), paraDispositivo.map(p1), alcance * s + margem,
                                               true);
                    }))
                    return false;
                // Os cartões opacos perto do enlace: o que ficar inteiro sob
                // eles não precisa ser pintado.
                Cobertura cob;
                candidatos(animado.caixa, vizinhos, nenhum);
                for (int i : vizinhos) {
                    const auto it = opacos.constFind(i);
                    if (it != opacos.constEnd() && it->intersects(animado.caixa))
                        cob.opacos.append(*it);
                }
                animado.cobertura = static_cast<int>(c.coberturas.size());
                animado.cor = corEnlace;
                animado.p0 = p0;
                animado.p1 = p1;
                animado.nivelAnim = nivelEnlace;
                animado.largura = larguraDaCorrente(animacao, enlace.monitorar);
                if (animacao == Animacao::Pulsos)
                    animado.msPorPixel = msPorPixelPulsosFibra(QLineF(p0, p1).length() * s, animado.nivelAnim);
                c.coberturas.push_back(cob);
                juntar(animado);
            }
        }

        if (enlace.monitorar) {
            PedacoEnlace rotulo;
            rotulo.k = k;
            rotulo.parte = ParteRotulo;
            rotulo.caixa = caixaRotuloEnlace(base, enlace, (a + b) / 2, &rotulo.aspecto);
            rotulo.envoltorio = envoltorioDoRotulo(base, rotulo.caixa);
            if (rotulo.envoltorio.intersects(visivel)) {
                const QRectF d = paraDispositivo.mapRect(rotulo.envoltorio).adjusted(-margem, -margem, margem, margem);
                if (!nivelDe(rotulo, [&](GradeNiveis& g) { return g.nivelRetangulo(d, false); }))
                    return false;
                juntar(rotulo);
            }
        }
    }
    return !niveisDe || c.pedacos.size() == niveisDe->pedacos.size();
}

bool TelaMapa::caixaAnimada(const Enlace& enlace, const No& na, const No& nb, Animacao animacao, QRectF* caixa,
                            QPointF* p0, QPointF* p1, double* alcance) const
{
    if (animacao == Animacao::Nenhuma)
        return false;
    const NivelAnim nivel = nivelAnimacaoEnlace(m_prefs, enlace);
    if (!nivel.ligado)
        return false;
    QPointF a = centroNo(na);
    QPointF b = centroNo(nb);
    double r = -1;
    if (animacao == Animacao::Ondas) {
        const GeoPtp geo = geometriaPtp(na, nb);
        if (geo.valida) {
            a = geo.inicio;
            b = geo.fim;
            r = alcanceOndasRadio(nivel);
        }
    } else if (animacao == Animacao::Corrente || animacao == Animacao::Corrente100) {
        r = alcanceCorrenteCabo(larguraDaCorrente(animacao, enlace.monitorar), nivel);
    } else {
        r = alcancePulsosFibra(nivel);
    }
    if (!(r > 0))
        return false;
    *caixa = retanguloDoEnlace(a, b).adjusted(-r, -r, r, r);
    if (p0)
        *p0 = a;
    if (p1)
        *p1 = b;
    if (alcance)
        *alcance = r;
    return true;
}

void TelaMapa::desenharPedaco(QPainter& p, const PedacoEnlace& pedaco)
{
    const Mapa& m = mapaDaVista();
    const EnlaceDaVista& ev = membros().enlaces[static_cast<size_t>(pedaco.k)];
    const Enlace& enlace = m.enlaces.at(ev.i);
    const No& a = m.nos.at(ev.a);
    const No& b = m.nos.at(ev.b);
    switch (pedaco.parte) {
    case ParteFixa:
        desenharEnlaceFixo(p, enlace, a, b, &pedaco.cor);
        break;
    case ParteAnimada:
        desenharEnlaceAnimado(p, enlace, a, b, &m_camadas.coberturas[static_cast<size_t>(pedaco.cobertura)],
                              &pedaco.cor, pedaco.animacao);
        break;
    case ParteRotulo:
        desenharRotuloEnlace(p, enlace, (centroNo(a) + centroNo(b)) / 2);
        break;
    }
}

}
