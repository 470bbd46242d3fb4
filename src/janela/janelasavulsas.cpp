/*
 * Opens device sheets, room plans and link consumption windows, and keeps one hash for each kind,
 * keyed by code. The opening methods look in the hash first: a hit raises the existing window and
 * builds nothing. A miss builds the window, registers it and hooks its destroyed signal, so the
 * entry leaves the hash with the window. The sheet also takes its node and state from
 * RespostasMapa before it is shown.
 */
#include "janela/janelasavulsas.h"

#include <QStatusBar>

#include "cadastros/janelasala.h"
#include "ficha/janelaconsumo.h"
#include "janela/janelaprincipal.h"
#include "janela/respostasmapa.h"

namespace zarn {

JanelasAvulsas::JanelasAvulsas(JanelaPrincipal& janela, ClienteApi* api, const RespostasMapa& respostas)
    : m_janela(janela), m_api(api), m_respostas(respostas)
{
}

void JanelasAvulsas::abrirFicha(int codigo, const QString& nome)
{
    // value() gives a null pointer for an unknown code, so a first request falls through to the
    // creation below.
    if (FichaDispositivo* aberta = m_fichas.value(codigo)) {
        aberta->raise();
        aberta->activateWindow();
        return;
    }
    const QString chave = QString::number(codigo);
    No no;
    if (const No* doMapa = m_respostas.mapa().no(chave)) {
        no = *doMapa;
    } else {
        // A device absent from the last map gets a minimal node: code 12 yields the key "12" and
        // the name passed in.
        no.codigo = codigo;
        no.nome = nome;
        no.chave = chave;
    }
    auto* ficha = new FichaDispositivo(m_api, no, m_janela.tema(), &m_janela);
    m_fichas.insert(codigo, ficha);
    // Comparing pointers before removing keeps the late destruction of an old sheet from
    // unregistering a newer one stored under the same code.
    QObject::connect(ficha, &QObject::destroyed, &m_janela, [this, codigo, ficha] {
        if (m_fichas.value(codigo) == ficha)
            m_fichas.remove(codigo);
    });
    const auto e = m_respostas.estado().constFind(chave);
    if (e != m_respostas.estado().cend())
        ficha->aplicarEstado(*e);
    ficha->show();
}

void JanelasAvulsas::abrirFichaNaAba(const No& no, FichaDispositivo::Aba aba)
{
    abrirFicha(no.codigo, no.nome);
    if (FichaDispositivo* f = m_fichas.value(no.codigo))
        f->mostrarAba(aba);
}

void JanelasAvulsas::abrirPlantaSala(int sala, const QString& nome)
{
    if (JanelaSala* aberta = m_salas.value(sala)) {
        aberta->raise();
        aberta->activateWindow();
        return;
    }
    auto* janela = new JanelaSala(m_api, sala, nome, m_janela.tema(), &m_janela);
    m_salas.insert(sala, janela);
    QObject::connect(janela, &QObject::destroyed, &m_janela, [this, sala, janela] {
        if (m_salas.value(sala) == janela)
            m_salas.remove(sala);
    });
    QObject::connect(janela, &JanelaSala::aviso, &m_janela,
                     [this](const QString& t) { m_janela.statusBar()->showMessage(t, 6000); });
    QObject::connect(janela, &JanelaSala::dispositivoAberto, &m_janela, &JanelaPrincipal::abrirFicha);
    janela->show();
}

void JanelasAvulsas::abrirConsumo(const Enlace& enlace)
{
    if (JanelaConsumo* aberta = m_consumos.value(enlace.codigo)) {
        aberta->raise();
        aberta->activateWindow();
        return;
    }
    const No* a = m_respostas.mapa().no(enlace.origem);
    const No* b = m_respostas.mapa().no(enlace.destino);
    // A missing end shows as "?", and a link with an empty if_nome shows its type in the brackets
    // instead.
    const QString titulo = tr("%1 ⇆ %2 (%3)")
                               .arg(a ? a->nome : QStringLiteral("?"), b ? b->nome : QStringLiteral("?"),
                                    enlace.if_nome.isEmpty() ? enlace.tipo : enlace.if_nome);
    auto* janela = new JanelaConsumo(m_api, enlace, titulo, m_janela.tema(), &m_janela);
    const int codigo = enlace.codigo;
    m_consumos.insert(codigo, janela);
    QObject::connect(janela, &QObject::destroyed, &m_janela, [this, codigo, janela] {
        if (m_consumos.value(codigo) == janela)
            m_consumos.remove(codigo);
    });
    janela->show();
}

}
