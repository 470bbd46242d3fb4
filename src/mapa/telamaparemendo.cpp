// O remendo das camadas do repouso quando o estado ao vivo muda: só onde caem
// os nós e enlaces cujo aspecto mudou (telamapa.h, RemendoDeEstado).
#include "mapa/apoiotelamapa.h"
#include "mapa/telamapa.h"

#include <algorithm>
#include <vector>

namespace zarn {

using namespace apoiomapa;

namespace {

// A folga, em pixels lógicos, de uma área de nível fixo que o remendo
// precisou aumentar.
constexpr double FOLGA_AREA_FIXA = 48;
// De mil terabits por segundo para cima, o texto de humanoBps passa do maior
// que o envoltório do rótulo prevê.
constexpr double TRAFEGO_FORA_DO_ENVOLTORIO = 1e15;

bool mesmoEstado(const Estado& x, const Estado& y)
{
    return x.status == y.status && x.cpu == y.cpu && x.memoria == y.memoria && x.latencia == y.latencia
        && x.idade_seg == y.idade_seg;
}

}

bool TelaMapa::anotarEstadoNovo(const QHash<QString, Estado>& porNo, bool trafegoMudou)
{
    // Os nós de estado novo, também os que saíram da consulta, numa passada
    // pelas duas tabelas.
    bool algum = false;
    if (!porNo.isSharedWith(m_estados)) {
        qsizetype achados = 0;
        for (auto it = porNo.constBegin(); it != porNo.constEnd(); ++it) {
            const auto velho = m_estados.constFind(it.key());
            if (velho != m_estados.constEnd())
                ++achados;
            if (velho == m_estados.constEnd() || !mesmoEstado(*velho, *it)) {
                m_remendo.nos.insert(it.key());
                algum = true;
            }
        }
        // Todas as chaves de antes achadas na nova: nenhuma saiu.
        if (achados != m_estados.size())
            for (auto it = m_estados.constBegin(); it != m_estados.constEnd(); ++it)
                if (!porNo.contains(it.key())) {
                    m_remendo.nos.insert(it.key());
                    algum = true;
                }
    }
    if (!algum && !trafegoMudou)
        return false;
    // Na vista das redes a cor de cada rede conta todos os dispositivos dela:
    // ali as camadas são refeitas.
    if (m_redeAtual == VISTA_REDES) {
        ++m_versaoCamadas;
        m_remendo.limpar();
    }
    return true;
}

void TelaMapa::remendarPedacos(const QTransform& paraDispositivo, const QSize& dispositivo,
                               RegioesDoRemendo* regioes)
{
    const Mapa& m = mapaDaVista();
    const MembrosDaVista& ix = membros();
    CamadasEnlaces& c = m_camadas;

    // Os nós cujo estado mudou.
    regioes->nos = GradeRemendo(dispositivo);
    for (const No& no : m.nos) {
        if (!m_remendo.nos.contains(no.chave))
            continue;
        if (noNaVista(no))
            regioes->nos.marcar(noDispositivoParaRemendo(
                paraDispositivo, caixaNo(no).adjusted(-FOLGA_NO, -FOLGA_NO, FOLGA_NO, FOLGA_NO)));
    }

    // Os pedaços dos enlaces de agora (cores, rótulos, níveis) contra os de
    // antes: um pedaço fixo que mudou de aspecto, de caixa ou de nível é
    // refeito onde estava e onde está.
    auto marcarEm = [&](std::vector<GradeRemendo>& niveis, const PedacoEnlace& pd) {
        niveis[static_cast<size_t>(pd.nivel)].marcar(noDispositivoParaRemendo(paraDispositivo, pd.caixa));
    };
    auto mudou = [](const PedacoEnlace& velho, const PedacoEnlace& novo) {
        return velho.aspecto != novo.aspecto || velho.nivel != novo.nivel || velho.caixa != novo.caixa;
    };
    // O nível 0 (o fundo) é remendado sempre, mesmo sem enlace nenhum.
    std::vector<PedacoEnlace> renovados;
    if (renovarPedacos(c, renovados)) {
        // Quase sempre: os mesmos pedaços, na mesma ordem e nos mesmos níveis;
        // só cores e textos mudam.
        regioes->niveis.assign(std::max(size_t{1}, c.porNivel.size()), GradeRemendo(dispositivo));
        for (size_t j = 0; j < renovados.size(); ++j) {
            const PedacoEnlace& pd = renovados[j];
            // As decorações animadas são pintadas a cada quadro, fora das camadas.
            if (pd.parte == ParteAnimada || !mudou(c.pedacos[j], pd))
                continue;
            marcarEm(regioes->niveis, pd);
            if (c.pedacos[j].caixa != pd.caixa)
                marcarEm(regioes->niveis, c.pedacos[j]);
        }
        c.pedacos = std::move(renovados);
        regioes->ativo = true;
        c.porNivel.resize(regioes->niveis.size());
        c.fixas.resize(regioes->niveis.size() / 2);
        return;
    }
    // Caixas ou partes mudaram: a lista é refeita. Quase sempre só as cores e
    // os textos mudam, não as caixas: os níveis de antes servem e a grade
    // deles não é refeita.
    CamadasEnlaces novo;
    if (!montarPedacos(novo, paraDispositivo, dispositivo, &c))
        montarPedacos(novo, paraDispositivo, dispositivo);
    constexpr int PARTES = 3;
    std::vector<int> antes(ix.enlaces.size() * PARTES, -1);
    for (size_t j = 0; j < c.pedacos.size(); ++j) {
        const PedacoEnlace& pd = c.pedacos[j];
        antes[static_cast<size_t>(pd.k) * PARTES + pd.parte] = static_cast<int>(j);
    }
    std::vector<char> visto(c.pedacos.size(), 0);
    const size_t niveis = std::max({size_t{1}, novo.porNivel.size(), c.porNivel.size()});
    regioes->niveis.assign(niveis, GradeRemendo(dispositivo));
    for (const PedacoEnlace& pd : novo.pedacos) {
        const int j = antes[static_cast<size_t>(pd.k) * PARTES + pd.parte];
        if (j >= 0)
            visto[static_cast<size_t>(j)] = 1;
        if (pd.parte == ParteAnimada)
            continue;
        const PedacoEnlace* velho = j >= 0 ? &c.pedacos[static_cast<size_t>(j)] : nullptr;
        if (velho && !mudou(*velho, pd))
            continue;
        marcarEm(regioes->niveis, pd);
        if (velho)
            marcarEm(regioes->niveis, *velho);
    }
    for (size_t j = 0; j < c.pedacos.size(); ++j)
        if (!visto[j] && c.pedacos[j].parte != ParteAnimada)
            marcarEm(regioes->niveis, c.pedacos[j]);
    regioes->ativo = true;

    c.pedacos = std::move(novo.pedacos);
    c.porNivel = std::move(novo.porNivel);
    c.coberturas = std::move(novo.coberturas);
    c.opacos = std::move(novo.opacos);
    c.porNivel.resize(niveis);
    c.fixas.resize(niveis / 2);
}

bool TelaMapa::renovarPedacos(const CamadasEnlaces& c, std::vector<PedacoEnlace>& novos) const
{
    // Com a animação por dados o tráfego liga, desliga e muda o alcance das
    // decorações: partes e caixas mudam.
    if (m_prefs.animacao && m_prefs.por_dados)
        return false;
    const Mapa& m = mapaDaVista();
    // Um tráfego acima do que o envoltório prevê alarga rótulos, também os
    // de fora da vista (que poderiam entrar nela).
    for (const Enlace& e : m.enlaces)
        if (e.monitorar && (e.entrada_bps >= TRAFEGO_FORA_DO_ENVOLTORIO || e.saida_bps >= TRAFEGO_FORA_DO_ENVOLTORIO))
            return false;
    // Os cartões opacos entre os candidatos da vista cobrem células na
    // grade dos níveis: um que deixa de ser, passa a ser ou muda daria
    // outros níveis numa pintura inteira (e a mistura das camadas noutra
    // ordem não sai igual pixel a pixel).
    std::vector<int> candidatosNos;
    std::vector<int> candidatosEnlaces;
    candidatos(retanguloVisivel().adjusted(-FOLGA_NO, -FOLGA_NO, FOLGA_NO, FOLGA_NO), candidatosNos,
               candidatosEnlaces);
    for (const QString& chave : m_remendo.nos) {
        const No* no = m.no(chave);
        if (!no)
            continue;
        const int i = static_cast<int>(no - m.nos.constData());
        if (!std::binary_search(candidatosNos.begin(), candidatosNos.end(), i))
            continue;
        const auto it = c.opacos.constFind(i);
        QRectF interno;
        const bool opaco = cartaoOpaco(*no, &interno);
        if (opaco != (it != c.opacos.constEnd()) || (opaco && interno != *it))
            return false;
    }
    const MembrosDaVista& ix = membros();
    const QFont base = font();
    novos = c.pedacos;
    // O status de cada ponta, achado uma vez por nó (cada nó é ponta de vários enlaces).
    constexpr qint8 NAO_ACHADO = -1;
    std::vector<qint8> status(static_cast<size_t>(m.nos.size()), NAO_ACHADO);
    auto statusDe = [&](int i) {
        qint8& s = status[static_cast<size_t>(i)];
        if (s == NAO_ACHADO)
            s = static_cast<qint8>(statusDaPonta(&m.nos.at(i)));
        return static_cast<StatusPonta>(s);
    };
    int ultimo = -1;
    QColor cor;
    bool ligado = false;
    for (PedacoEnlace& pd : novos) {
        const EnlaceDaVista& ev = ix.enlaces[static_cast<size_t>(pd.k)];
        const Enlace& enlace = m.enlaces.at(ev.i);
        // As partes de um enlace vêm juntas: a cor dele é calculada uma vez.
        if (pd.k != ultimo) {
            ultimo = pd.k;
            cor = corDoEnlaceEntre(enlace, statusDe(ev.a), statusDe(ev.b));
            ligado = nivelAnimacaoEnlace(m_prefs, enlace).ligado;
        }
        switch (pd.parte) {
        case ParteFixa:
            pd.aspecto = aspectoDaParteFixa(cor, ligado);
            pd.cor = cor;
            break;
        case ParteAnimada:
            pd.cor = cor;
            break;
        case ParteRotulo: {
            const QPointF meio = (centroNo(m.nos.at(ev.a)) + centroNo(m.nos.at(ev.b))) / 2;
            pd.caixa = caixaRotuloEnlace(base, enlace, meio, &pd.aspecto);
            // O nível do rótulo foi dado pelo envoltório: se ele muda, a ordem
            // pode mudar.
            if (envoltorioDoRotulo(base, pd.caixa) != pd.envoltorio)
                return false;
            break;
        }
        }
    }
    return true;
}

QRectF TelaMapa::areaDoNivelFixo(size_t i, const QRectF& agora)
{
    std::vector<QRectF>& areas = m_camadas.areasFixas;
    if (areas.size() <= i)
        areas.resize(i + 1);
    QRectF& guardada = areas[i];
    if (agora.isEmpty()) {
        guardada = QRectF();
    } else if (guardada.isEmpty()) {
        guardada = agora;
    } else if (!guardada.contains(agora)) {
        // Cresceu: a camada é refeita uma vez, com folga para os próximos.
        const double folga = FOLGA_AREA_FIXA / std::max(m_escala, 1e-9);
        guardada = guardada.united(agora.adjusted(-folga, -folga, folga, folga)).intersected(retanguloVisivel());
    }
    return guardada;
}

void TelaMapa::desenharRotuloPronto(QPainter& p, int codigo, const QRectF& caixa, quint64 textos,
                                    const CompositorCamadas::Desenho& fundo,
                                    const CompositorCamadas::Desenho& escrita)
{
    // Os fundos têm o seu teto, como os cartões e rótulos prontos.
    if (m_bytesFundosRotulo > MEMORIA_ITENS_PRONTOS) {
        m_fundosRotulo.clear();
        m_bytesFundosRotulo = 0;
    }
    auto tudo = [&](QPainter& q) {
        fundo(q);
        escrita(q);
    };
    quint64 chaveFundo = 0;
    if (!CompositorCamadas::chaveDoPronto(p, 0, caixa, &chaveFundo)) {
        // Grande demais para guardar (muito perto): direto.
        tudo(p);
        return;
    }
    Pronto& rotulo = m_rotulosProntos[codigo];
    const quint64 conteudo = qHashMulti(chaveFundo, textos);
    quint64 chaveRotulo = 0;
    if (!rotulo.imagem.isNull() && CompositorCamadas::chaveDoPronto(p, conteudo, caixa, &chaveRotulo)
        && rotulo.chave == chaveRotulo) {
        // Já pronto assim: só o lugar segue a transformação de agora.
        CompositorCamadas::desenharPronto(p, rotulo, conteudo, caixa, tudo, &m_bytesItens);
        return;
    }
    Pronto& base = m_fundosRotulo[codigo];
    // Numa caixa nova (outra vista, outra largura) o rótulo sai inteiro de
    // uma vez, e a caixa fica anotada (a chave do fundo, ainda sem imagem);
    // só quando os textos mudam na mesma caixa o fundo fica pronto à parte.
    if (base.chave != chaveFundo) {
        m_bytesFundosRotulo -= base.imagem.sizeInBytes();
        m_reservaRotulos.guardar(std::move(base.imagem));
        base = Pronto();
        base.chave = chaveFundo;
        CompositorCamadas::desenharPronto(p, rotulo, conteudo, caixa, tudo, &m_bytesItens, &m_reservaRotulos);
        return;
    }
    if (CompositorCamadas::prepararPronto(p, base, 0, caixa, fundo, &m_bytesFundosRotulo, &m_reservaRotulos)
        && CompositorCamadas::prepararProntoSobre(p, rotulo, base, conteudo, caixa, escrita, &m_bytesItens,
                                                  &m_reservaRotulos)) {
        CompositorCamadas::pintarPronto(p, rotulo);
        return;
    }
    tudo(p);
}

}
