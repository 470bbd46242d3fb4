/*
 * Answers whether the user may draw, delete or reconnect a map item, combining session permissions
 * with the lists in the last map. A broad permission is tested first, and the own or protected
 * lists decide for the rest. motivoExcluirNo and podeMexerEnlace build on the node rules.
 */
#include "janela/direitosmapa.h"

#include <QObject>

#include "nucleo/mapa.h"
#include "nucleo/sessao.h"

namespace zarn {

bool DireitosMapa::podeDesenharNo(const No& no) const
{
    if (m_sessao.pode(QStringLiteral("mapa"), QStringLiteral("editar")))
        return true;
    if (no.ehRede)
        return false;
    // Objects and devices have separate own lists, so a code must be looked up in the list of its
    // kind.
    if (no.ehObjeto)
        return m_mapa.objetos_proprios.contains(no.codigo);
    return m_mapa.proprios.contains(no.codigo);
}

bool DireitosMapa::podeExcluirNo(const No& no) const
{
    const Sessao& s = m_sessao;
    if (no.ehRede)
        return false;
    if (no.ehObjeto)
        return s.pode(QStringLiteral("mapa"), QStringLiteral("editar")) || m_mapa.objetos_proprios.contains(no.codigo);
    // This permission wins over protegidos; the list only restricts those who delete through the
    // map's "excluir" flag.
    if (s.pode(QStringLiteral("dispositivos"), QStringLiteral("excluir")))
        return true;
    if (!m_mapa.excluir)
        return false;
    return !m_mapa.protegidos.contains(no.codigo);
}

QString DireitosMapa::motivoExcluirNo(const No& no) const
{
    if (podeExcluirNo(no))
        return QString();
    if (no.ehObjeto) {
        return m_mapa.criar_objeto
            ? QObject::tr("Este objeto foi criado por outra pessoa — só o autor ou um administrador pode alterá-lo ou excluí-lo.")
            : QObject::tr("Só administrador exclui itens do mapa.");
    }
    return m_mapa.excluir
        ? QObject::tr("Este dispositivo foi cadastrado por um administrador — só um administrador pode excluí-lo.")
        : QObject::tr("Só administrador exclui itens do mapa.");
}

bool DireitosMapa::podeMexerEnlace(const Enlace& enlace) const
{
    if (m_sessao.pode(QStringLiteral("mapa"), QStringLiteral("editar")))
        return true;
    if (enlace.ehRede)
        return false;
    // An end that is not in the map counts as not allowed, and one permitted end is enough.
    const No* a = m_mapa.no(enlace.origem);
    const No* b = m_mapa.no(enlace.destino);
    return (a && podeDesenharNo(*a)) || (b && podeDesenharNo(*b));
}

}
